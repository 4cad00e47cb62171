// The fatal-error screen and the crash report.
#include "util/errors.h"

#include "core/exit.h"
#include "data/font.h"
#include "gfx/input.h"
#include "gfx/text.h"
#include "gfx/video.h"
#include "platform/fs.h"
#include "platform/platform.h"
#include "state/gamestate.h"
#include "state/session.h"
#include "util/debuglog.h"
#include "util/fileutil.h"

namespace {

const char* const reportaddress = "crash-reports@veldante.example";

std::function<int()>& keysource()
{
    static std::function<int()> source;
    return source;
}

int waitkey()
{
    if (keysource()) return keysource()();
    return getkey();
}

// Both escapes end the program through the normal exit, with status 1: the
// working directory goes (in a game folder only the player's own scratch
// files), so nothing is left behind and a game folder is never emptied.
// (The exit clean-up closes the audio layer.)
[[noreturn]] void endafterfatal(const std::string& line)
{
    if (exitstate.graphics) {
        closegraphics();
        exitstate.graphics = false;
    }
    platform::consoleline(line);
    exitprogram(false, 1);
}

} // namespace

void setfatalerrorkeysource(std::function<int()> source) { keysource() = std::move(source); }

void fatalerror(const std::string& message)
{
    setvispage(0);
    centerbox(160, 100, 300, 180, 3, 0);
    edgeprint(message, centretextx(message, 160), 20, uilook[13], 0);
    edgeprint("Press ESC to cleanly close the program", 15, 40, uilook[1], 0);
    edgeprint("or any other key to ignore the", 15, 50, uilook[1], 0);
    edgeprint("error and try to continue playing.", 15, 60, uilook[1], 0);
    setvispage(0);
    if (waitkey() == scancode::esc) endafterfatal(message);

    debuglog("fatal error:" + message);
    for (int page = 0; page <= 1; ++page) {
        clearpage(page);
        textcolor(15, 0);
        printstr(message, 0, 0, page);
        printstr("an error has occured. Press ESC to", 0, 16, page);
        printstr("close ATELIER.EXE or press any other", 0, 24, page);
        printstr("key to try to continue. If the", 0, 32, page);
        printstr("error keeps happening, send e-mail to", 0, 40, page);
        printstr(reportaddress, 0, 48, page);
    }
    setvispage(0);
    if (waitkey() == scancode::esc) {
        if (session.workingdirowned) touchfile(workfile("__danger.tmp"));
        endafterfatal("fatal error:" + message);
    }
}

void crashreport()
{
    platform::consoleline(std::string("Please report this exact error message to ") + reportaddress);
    platform::consoleline("Be sure to describe in detail what you were doing when it happened");
    platform::consoleline("");
    platform::consoleline(session.versiontext);
    long kb = platform::freememorykb();
    platform::consoleline("Memory Info: " + (kb < 0 ? std::string("unknown") : std::to_string(kb) + " KB free"));
    platform::consoleline("Executable: " + platform::exepath());
}
