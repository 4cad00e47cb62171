// The end of the program: the exit routine, its clean-up and the clean-up of
// the working directory.
#include "state/exit.h"

#include "state/session.h"
#include "util/fileutil.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <exception>

ExitState exitstate;
ExitHooks exithooks;

namespace {
bool cleanedup = false;
bool exiting = false;

std::string lower(std::string s)
{
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// In a game folder only what the player itself made there may go.
bool playerscratchfile(const std::string& name)
{
    std::string n = lower(name);
    if (n == "scripts.txt" || n == "qd") return true;
    if (n.size() < 4) return false;
    std::string tail = n.substr(n.size() - 4);
    return tail == ".tmp" || tail == ".qdx" || tail == ".qdz" || tail == ".bmd";
}
} // namespace

bool exitinprogress() { return exiting; }

void resetexitstate()
{
    cleanedup = false;
    exiting = false;
}

void cleanworkingdir()
{
    const std::string lockname = workfile("lockfile.tmp");
    if (session.lockopened) deletefile(lockname);
    // The lock start-up holds while it cleans a stale directory is not this
    // game's yet; it stays so that no other copy can slip in meanwhile.
    bool keeplock = !session.lockopened && session.lock.held() && session.lock.path() == lockname;

    const std::string list = session.tmpdir + "filelist.tmp";
    // An old list must not name files for this directory.
    safekill(list);
    findfiles(session.workingdir + "/*.*", 0, list);
    std::exception_ptr failure;
    // Each name is deleted relative to the directory, opened once; should
    // that fail, by its whole path.
    const int dirfd = ::open(session.workingdir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (const std::string& name : readlistfile(list)) {
        if (keeplock && name == "lockfile.tmp") continue;
        // Names are matched lower-cased but deleted as they are: on this
        // system the lower-cased name may be another file or none.
        if (session.foldermode && !playerscratchfile(name)) continue;
        try {
            if (dirfd >= 0) deletefileat(dirfd, session.workingdir, name);
            else deletefile(session.workingdir + "/" + name);
        } catch (const FileError&) {
            if (!failure) failure = std::current_exception();
        }
    }
    if (dirfd >= 0) ::close(dirfd);
    safekill(list);
    if (failure) std::rethrow_exception(failure);
}

void exitcleanup()
{
    if (cleanedup) return;
    cleanedup = true;
    std::exception_ptr failure;
    if (exithooks.closemapfiles) exithooks.closemapfiles();
    if (exithooks.releasescripts) exithooks.releasescripts();
    if (session.workingdirowned && !session.workingdir.empty()) {
        touchfile(workfile("kill.tmp"));
        // Whatever lock this copy holds in the directory goes with it now.
        if (session.lock.held() && session.lock.path() == workfile("lockfile.tmp")) session.lockopened = true;
        try {
            cleanworkingdir();
        } catch (const FileError&) {
            failure = std::current_exception();
        }
        if (!session.foldermode) removedir(session.workingdir);
        // The lock is dropped only once the directory is gone, so a copy
        // starting meanwhile cannot find a half-cleaned directory unlocked.
        session.lock.release();
        session.lockopened = false;
        session.workingdirowned = false;
    }
    if (exitstate.audio) {
        if (exithooks.closeaudio) exithooks.closeaudio();
        if (exithooks.musicvolume) exithooks.musicvolume(exitstate.startvolume);
        exitstate.audio = false;
    }
    if (failure) std::rethrow_exception(failure);
}

void exitprogram(bool fade, int code)
{
    exiting = true;
    if (exitstate.audio && exithooks.musicvolume) exithooks.musicvolume(0);
    if (fade && exitstate.graphics && exithooks.fadetoblack) exithooks.fadetoblack();
    exitcleanup();
    if (exitstate.graphics) {
        if (exithooks.closegraphics) exithooks.closegraphics();
        exitstate.graphics = false;
    }
    throw ProgramExit{code};
}
