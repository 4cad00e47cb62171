// Start-up, in the order every later part relies on.
#include "core/startup.h"
#include "gfx/input.h"
#include "save/savefile.h"

#include "audio/audio.h"
#include "core/gamecheck.h"
#include "screens/browser.h"
#include "core/options.h"
#include "core/sessionflow.h"
#include "core/settings.h"
#include "data/archive.h"
#include "data/font.h"
#include "data/gendata.h"
#include "data/palette.h"
#include "data/records.h"
#include "gfx/display.h"
#include "gfx/replay.h"
#include "gfx/text.h"
#include "gfx/video.h"
#include "platform/fs.h"
#include "platform/platform.h"
#include "script/scriptengine.h"
#include "state/dumpstate.h"
#include "state/exit.h"
#include "state/gamestate.h"
#include "state/random.h"
#include "state/runopts.h"
#include "state/session.h"
#include "ui/errorscreens.h"
#include "util/debuglog.h"
#include "util/errors.h"
#include "util/fileutil.h"

#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <new>
#include <system_error>
#include <unistd.h>

namespace {

// Set once the game is located and its directory locked: from then on the
// end of the program writes the --dump-state file.
bool dumpready = false;

std::string lower(std::string s)
{
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string withoutslash(std::string p)
{
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return p;
}

std::string exenameof(const std::string& arg0)
{
    std::string name = trimpath(arg0);
    auto dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// The save file sits beside the game: its path without the last component's
// extension, + ".sav".
std::string savefilefor(const std::string& gamepath)
{
    auto slash = gamepath.rfind('/');
    auto dot = gamepath.rfind('.');
    bool hasext = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
    return (hasext ? gamepath.substr(0, dot) : gamepath) + ".sav";
}

[[noreturn]] void refuse(const std::string& why)
{
    platform::errorline(session.exename + ": " + why);
    exitprogram(false, 1);
}

[[noreturn]] void alreadyrunning(int code)
{
    platform::consoleline("Either " + session.exename + " is already running in the background, or it");
    platform::consoleline("terminated incorrectly last time it was run, and was unable to clean up");
    platform::consoleline("its temporary files. The operating system is denying access to the");
    platform::consoleline("files in " + session.workingdir);
    platform::consoleline("");
    platform::consoleline("If this problem persists, manually delete playing.tmp");
    platform::consoleline("");
    platform::consoleline("Error code " + std::to_string(code));
    // A copy that could not take the directory is a failure, never a success.
    exitprogram(false, 1);
}

// Locks "lockfile.tmp" of the working directory; another copy holding it is
// the already-running case.
void lockworkingdir()
{
    int err = 0;
    if (session.lock.acquire(workfile("lockfile.tmp"), err)) return;
    if (err == EWOULDBLOCK || err == EAGAIN) alreadyrunning(err);
    refuse("cannot create the lock file in " + session.workingdir + ": " + std::strerror(err));
}

void onstop()
{
    if (!exitinprogress()) exitprogram(false, stopexitcode(platform::stopsignal()));
}

// Step 9: the working directory, cleaned when a stale one is found. The
// lock is taken before anything is deleted: on this system open files can
// be deleted, so only the lock tells a running copy's directory apart.
void prepareworkingdir()
{
    bool existed = platform::pathattribs(session.workingdir) >= 0;
    std::string why;
    if (!platform::ensureprivatedir(session.workingdir, why)) refuse(why);
    lockworkingdir();
    if (existed) {
        touchfile(workfile("delete.tmp"));
        try {
            cleanworkingdir();
        } catch (const FileError& e) {
            session.lock.release();
            alreadyrunning(e.code);
        }
    }
    session.workingdirowned = true;
}

// Step 23: the lock moves to the game's own working directory. In folder
// mode the guard on "playing.tmp" is given up (another copy may play another
// folder) and the game folder gets the lock.
void lockgamedir(const std::string& folder)
{
    if (!folder.empty()) {
        const std::string scratchdir = session.workingdir;
        try {
            deletefile(workfile("lockfile.tmp"));
        } catch (const FileError&) {
        }
        session.lock.release();
        removedir(scratchdir);
        session.workingdir = folder;
        lockworkingdir();
    }
    session.lockopened = true;
    session.workingdirowned = true;
}

// Steps 4 to 35; a browser session restarts here.
[[noreturn]] void runstartup(const std::string& arg0)
{
    // 4. Restart point.
    session.versiontext = playerversiontext;
    programidentity.version = session.versiontext;
    dumpready = false;
    resetexitstate();
    session.foldermode = false;
    session.foundoncmdline = false;
    session.lockopened = false;
    session.workingdirowned = false;
    session.archinym.clear();
    session.gamebase.clear();
    // 5. Every global array with its bounds, all zero.
    allocatestate();
    // 6. The record-size tables are built in (data/records.h).
    // 7. The private temporary directory.
    std::string why;
    if (!platform::ensureprivatedir(withoutslash(session.tmpdir), why)) refuse(why);
    // 8.
    session.workingdir = session.tmpdir + "playing.tmp";
    session.exename = exenameof(arg0);
    if (!session.exename.empty()) programidentity.name = session.exename;
    // 9.
    prepareworkingdir();
    // 11.
    drawpage = 1;
    vispage = 0;
    frameperiod = 80;
    // The current song is the audio layer's own, none until a song plays.
    // 12, 13.
    provisionalpalette(masterpalette);
    builtinfont(fonttable);
    defaultinterfacecolours(uilook);
    // 14, 15.
    initgraphics();
    exitstate.graphics = true;
    noteplayerwindowmode();
    loadjoyset();   // the joystick file, once the input layer has its defaults
    setwindowtitle("V.E.L.DAN.T.E");
    // 16. The general error handler is veldantemain's catch.
    // 10 and 19 happen as the display starts: the input layer reads the
    // joysticks it finds and builds the control-key map from its table.
    // 17.
    setfont(fonttable);
    buildcharmap();
    textcolor(uilook[13], 0);
    for (auto& s : scripttexts) s.foreground = uilook[13];
    // 18.
    setupaudio();
    exitstate.audio = true;
    exitstate.startvolume = getmusicvolume();
    musicvolume = exitstate.startvolume;   // what "restore the music volume" brings back
    setmusicvolume(0);
    // 19. The control-key map comes with the input layer.
    // 20, 21.
    std::vector<std::string> gameargs;
    for (int i = 1; i <= argumentcount(); ++i) gameargs.push_back(argument(i));
    GameLocation where = locategame(gameargs, platform::currentdir(), platform::exedir(), session.exename);
    // 22. Without a game the player picks one in the file browser.
    const bool frombrowser = !where.found;
    if (frombrowser) {
        dumpready = true;   // the browser's own state is in the dump
        std::string startpath;
        std::string chosen = browse(startpath, 1, chosengameproblem);
        if (chosen.empty()) exitprogram(false, 0);
        where.found = true;
        where.foldermode = isdir(chosen);
        where.gamepath = where.foldermode ? withoutslash(chosen) : chosen;
        debuglog("chosen in the file browser: " + chosen);
    }
    session.gamepath = where.gamepath;
    session.foldermode = where.foldermode;
    session.foundoncmdline = !frombrowser;
    // 23.
    lockgamedir(where.foldermode ? where.gamepath : std::string());
    dumpready = true;
    // 24.
    session.savefile = choosesavefile(savefilefor(session.gamepath));
    // 25. The loading line sits in the browser's path bar when it chose the game.
    if (frombrowser) {
        rectangle(4, 3, 312, 14, 9, vispage);
        rectangle(5, 4, 310, 12, 1, vispage);
    }
    textcolor(uilook[13], 0);
    printstr("Loading...", centretextx("Loading...", 160), 6, vispage);
    setvispage(vispage);
    // 26 to 29.
    if (!session.foldermode) unpackarchive(session.gamepath, session.workingdir + "/");
    setarchinym();
    copyworkingrecords();
    unpackarchive(lumppath("qdp"), session.workingdir + "/");
    fadeout(0, 0, 0);
    // 30 to 32.
    loadgeneraldata();
    loadpalette(masterpalette, gen[genword::masterpal]);
    loadfont(fonttable);
    checkversion(gen[genword::version]);
    defaultinterfacecolours(uilook);
    setfont(fonttable);
    // 33.
    loadformationsets();
    // 34.
    topscript = -1;
    resetscriptcache();
    setupscriptstacks();
    // A stop that came during start-up, or --frames 0, ends here.
    if (platform::stopsignal() != 0) onstop();
    if (runopts.frames == 0) exitprogram(false, 0);
    // 35.
    sessionloop();
    exitprogram(false, 0);
}

int errornumber(const std::exception& e)
{
    if (auto* f = dynamic_cast<const FileError*>(&e)) return f->code;
    if (auto* s = dynamic_cast<const std::system_error*>(&e)) return s->code().value();
    if (dynamic_cast<const std::bad_alloc*>(&e)) return ENOMEM;
    return 1;
}

// The general error handler: a fault that escaped the game closes the
// display, cleans the working directory and reports.
int generalerror(const std::exception& e)
{
    try {
        if (exitstate.graphics) {
            closegraphics();
            exitstate.graphics = false;
        }
        try {
            exitcleanup();
        } catch (const std::exception& again) {
            platform::errorline(std::string("clean-up failed: ") + again.what());
        }
        crashreport();
        platform::consoleline("Error code " + std::to_string(errornumber(e)));
        platform::errorline(std::string("run-time error: ") + e.what());
        exitprogram(false, 1);
    } catch (const ProgramExit& x) {
        return x.code;
    }
}

// The debug log's first line of a run: when, which player and which game.
std::string runheading(const std::string& game)
{
    char when[32] = "?";
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    if (::localtime_r(&now, &tm)) std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &tm);
    return std::string("--- ") + when + " veldante " VD_VERSION_STRING " (" + session.versiontext + "), game " +
           (game.empty() ? "none" : game);
}

// Start-up refuses a game that cannot be played before anything is made or
// opened, naming what was given.
bool checkgamearguments(const std::string& exe)
{
    std::vector<std::string> gameargs;
    for (int i = 1; i <= argumentcount(); ++i) gameargs.push_back(argument(i));
    const std::string cwd = platform::currentdir();
    GameLocation where = locategame(gameargs, cwd, platform::exedir(), exe);
    std::string problem = gameproblem(gameargs, cwd, where);
    if (!problem.empty()) {
        platform::errorline(exe + ": " + problem);
        return false;
    }
    std::string game = where.found ? where.gamepath : std::string();
    setdebuglogheading([game] { return runheading(game); });
    return true;
}

// What the run owes at its end: the state dump, the settings, a word on each
// thing asked for that did not happen. A run that ends while an error screen
// is up, or after such a failure, has failed even when it ended normally.
int endofrun(int code)
{
    if (dumpready) {
        if (!runopts.dumpstate.empty() && !writedumpstate(runopts.dumpstate))
            reportrunfailure("cannot write the state dump to " + runopts.dumpstate);
        for (const ShotRequest& s : shotsnottaken())
            reportrunfailure("no screenshot of frame " + std::to_string(s.frame) + " for " + s.path +
                             ": the run ended after " + std::to_string(framecount()) + " frames");
    }
    saveplayersettings();
    if (code == 0 && (runfailed() || fatalerrorshowing())) return 1;
    return code;
}

} // namespace

void loadformationsets()
{
    formationsetfreq.fill(0);
    std::FILE* f = std::fopen(lumppath("efs").c_str(), "rb");
    if (!f) {
        debuglog("File not found loading record " + lumppath("efs"));
        return;
    }
    // One set's 25 words at a time: clearing the whole scratch array for
    // each of the 255 sets cost 16 MB of writes at every start.
    std::array<int32_t, 25> set{};
    for (int s = 0; s < 255; ++s) {
        set.fill(0);
        readrecordfrom(set.data(), static_cast<int>(set.size()), f, 25, s);
        formationsetfreq[static_cast<size_t>(s)] = set[0];
    }
    std::fclose(f);
}

void restartstartup()
{
    session.lock.release();
    session.lockopened = false;
    session.workingdirowned = false;
    exitstate.graphics = false;
    exitstate.audio = false;
    throw ProgramRestart{};
}

std::string systemtempdir(const std::string& cwd)
{
    std::string dir = "/tmp";
    for (const char* name : {"TEMP", "TMP", "TMPDIR"}) {
        std::string v = platform::getenv(name);
        if (v.empty()) continue;
        if (v[0] != '/') v = cwd + "/" + v;
        if (isdir(v)) {
            dir = v;
            break;
        }
    }
    dir = withoutslash(dir);
    return dir == "/" ? dir : dir + "/";
}

std::string privatetempdir(const std::string& systemtemp)
{
    return systemtemp + "veldante-" + std::to_string(::getuid()) + "/";
}

GameLocation locategame(const std::vector<std::string>& args, const std::string& cwd,
                        const std::string& exedir, const std::string& exename)
{
    GameLocation r;
    for (std::string a : args) {
        if (a.empty()) continue;
        if (a[0] != '/') a = cwd + "/" + a;
        if (a.size() >= 4 && lower(a.substr(a.size() - 4)) == ".rpg" && isfile(a)) {
            r.found = true;
            r.gamepath = a;
            return r;
        }
        if (isdir(a)) {
            // The first directory ends the search, game or not. Lumps of a
            // folder are found without regard to case.
            a = withoutslash(a);
            if (!searchdir(a + "/archinym.lmp", 239).empty()) {
                r.found = true;
                r.gamepath = a;
                r.foldermode = true;
                return r;
            }
            break;
        }
    }
    if (lower(exename) != "game") {
        std::string beside = withoutslash(exedir) + "/" + exename + ".rpg";
        if (exedir == "/") beside = "/" + exename + ".rpg";
        if (isfile(beside)) {
            r.found = true;
            r.gamepath = beside;
        }
    }
    return r;
}

int veldantemain(int argc, char** argv)
{
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    std::string arg0 = argc > 0 && argv[0] ? argv[0] : "veldante";
    std::string exe = exenameof(arg0);

    ParsedOptions parsed = parseplayeroptions(args);
    switch (parsed.action) {
    case ParsedOptions::Action::usageerror:
        platform::errorline(exe + ": " + parsed.error);
        platform::errorline("Try '" + exe + " --help' for more information.");
        return 2;
    case ParsedOptions::Action::help:
        std::fputs(usagetext(exe).c_str(), stdout);
        std::fflush(stdout);
        return 0;
    case ParsedOptions::Action::version:
        platform::consoleline(session.versiontext);
        return 0;
    case ParsedOptions::Action::run:
        break;
    }
    runopts = parsed.opts;
    platform::setheadless(runopts.headless);
    platform::installstophandlers();
    platform::setstophook(onstop);

    try {
        // 1 to 3 happen once; a restart comes back to step 4. The settings
        // come first, so that the display options of the command line win.
        seedrandom(runopts.seedgiven ? runopts.seed : platform::clockseed());
        loadplayersettings();
        parsecommandline(parsed.rest);
        if (!checkgamearguments(exe)) return 1;
        logsettingsnote();
        session.tmpdir = privatetempdir(systemtempdir(platform::currentdir()));
        for (;;) {
            try {
                runstartup(arg0);
            } catch (const ProgramRestart&) {
                continue;
            }
        }
    } catch (const ProgramExit& e) {
        return endofrun(e.code);
    } catch (const std::exception& e) {
        return generalerror(e);
    }
}
