/*
 * Checks the steps around a game's run: reading the command line, finding the game, choosing
 * temporary directories, loading formation frequencies, emptying the working directory and leaving
 * the program. The parsing, locating and directory tests compare return values against tables of
 * cases. The session tests work through process-wide state (session, runopts, the frame counter,
 * the exit marker), so each sets up what it depends on before the call under test. Leaving is
 * observed as a thrown ProgramExit, which lets a test catch the status and then look at what is
 * left on disk.
 */
#include "core/options.h"
#include "core/startup.h"
#include "platform/platform.h"
#include "state/gamestate.h"
#include "state/runopts.h"
#include "state/session.h"
#include "util/fileutil.h"

#include "unit/asuser.h"
#include "unit/sessionfixture.h"

#include <csignal>
#include <fstream>
#include <unistd.h>

namespace {

using Args = std::vector<std::string>;
using Action = ParsedOptions::Action;

TEST(PlayerOptions, ParsedAndTakenOut)
{
    // Values are accepted both as the next argument and after an equals sign. A shot is split at
    // its first colon, so "9:b:c.bmp" gives frame 9 and path "b:c.bmp". The bare "--" is dropped
    // and ends option parsing, which is why the final "--frames" lands in rest instead of failing
    // for want of a value. The unknown "-z" and its "2" pass through in order.
    auto p = parseplayeroptions({"-z", "2", "--headless", "--frames", "12", "--seed=7", "game.rpg",
                                 "--dump-state", "s.json", "--shot", "3:a.bmp", "--shot=9:b:c.bmp",
                                 "--record", "r.txt", "--", "--frames"});
    ASSERT_EQ(p.action, Action::run) << p.error;
    EXPECT_EQ(p.rest, (Args{"-z", "2", "game.rpg", "--frames"}));
    EXPECT_TRUE(p.opts.headless);
    EXPECT_EQ(p.opts.frames, 12);
    EXPECT_TRUE(p.opts.seedgiven);
    EXPECT_EQ(p.opts.seed, 7u);
    EXPECT_EQ(p.opts.dumpstate, "s.json");
    EXPECT_EQ(p.opts.record, "r.txt");
    ASSERT_EQ(p.opts.shots.size(), 2u);
    EXPECT_EQ(p.opts.shots[0].frame, 3);
    EXPECT_EQ(p.opts.shots[0].path, "a.bmp");
    EXPECT_EQ(p.opts.shots[1].frame, 9);
    EXPECT_EQ(p.opts.shots[1].path, "b:c.bmp");

    // An absent --frames reads as -1, a value the command line cannot supply because "--frames -1"
    // is a usage error; 0 is a valid count.
    auto none = parseplayeroptions({"game.rpg"});
    EXPECT_EQ(none.opts.frames, -1);
    EXPECT_FALSE(none.opts.seedgiven);
    EXPECT_FALSE(none.opts.headless);
}

TEST(PlayerOptions, ActionsAndUsageErrors)
{
    // Help wins over version even when it comes second. The seed must fit 32 unsigned bits:
    // 4294967295 is the largest accepted, and one more is refused. Numbers must be used up whole,
    // so "12x" fails, and --headless refuses a value.
    struct { Args args; Action want; } cases[] = {
        {{"--help"}, Action::help},
        {{"--version"}, Action::version},
        {{"--version", "--help"}, Action::help},
        {{"--frames", "0"}, Action::run},
        {{"--frames"}, Action::usageerror},
        {{"--frames", "-1"}, Action::usageerror},
        {{"--frames", "12x"}, Action::usageerror},
        {{"--frames", ""}, Action::usageerror},
        {{"--seed", "4294967296"}, Action::usageerror},
        {{"--seed", "4294967295"}, Action::run},
        {{"--shot", "5"}, Action::usageerror},
        {{"--shot", "x:a.bmp"}, Action::usageerror},
        {{"--shot", "5:"}, Action::usageerror},
        {{"--dump-state"}, Action::usageerror},
        {{"--headless=1"}, Action::usageerror},
        {{"--fly"}, Action::usageerror},
    };
    for (auto& c : cases) {
        auto p = parseplayeroptions(c.args);
        EXPECT_EQ(p.action, c.want) << c.args[0] << (c.args.size() > 1 ? " " + c.args[1] : "");
        if (c.want == Action::usageerror) {
            EXPECT_FALSE(p.error.empty());
        }
    }
}

// Lays out a current directory and an executable's directory with near misses beside the real
// games: a wrong extension, a directory without an archinym file, and a directory named like a
// game file.
struct Locate : ::testing::Test {
    ScratchDir d;
    void SetUp() override
    {
        d.mkdir("cwd");
        d.mkdir("exe");
        d.write("cwd/one.rpg", "");
        d.write("cwd/TWO.RPG", "");
        d.write("cwd/notes.txt", "");
        d.mkdir("cwd/nogame");
        d.mkdir("cwd/folder");
        d.write("cwd/folder/ARCHINYM.LMP", "x\n");
        d.mkdir("cwd/fake.rpg");          // a directory with the extension
        d.write("exe/hero.rpg", "");
        d.write("exe/game.rpg", "");
    }
};

TEST_F(Locate, ArgumentsThenExecutableName)
{
    std::string cwd = d / "cwd", exe = d / "exe";
    // Unsuitable files and missing names are passed over, so the third row reaches TWO.RPG, whose
    // upper-case extension counts. A folder is reported without its trailing slash.
    struct { Args args; std::string exename; bool found; std::string path; bool folder; } cases[] = {
        {{"one.rpg"}, "veldante", true, cwd + "/one.rpg", false},
        {{cwd + "/TWO.RPG"}, "veldante", true, cwd + "/TWO.RPG", false},   // absolute, used unchanged
        {{"notes.txt", "missing.rpg", "TWO.RPG"}, "veldante", true, cwd + "/TWO.RPG", false},
        {{"folder/"}, "veldante", true, cwd + "/folder", true},
        {{"nogame", "one.rpg"}, "veldante", false, "", false},             // the first directory ends the search
        {{"nogame", "one.rpg"}, "hero", true, exe + "/hero.rpg", false},   // the executable's name still applies
        {{"fake.rpg"}, "veldante", false, "", false},
        {{}, "hero", true, exe + "/hero.rpg", false},
        {{}, "Game", false, "", false},                                    // "game" never looks for itself
        {{}, "veldante", false, "", false},
    };
    for (auto& c : cases) {
        GameLocation g = locategame(c.args, cwd, exe, c.exename);
        std::string what = (c.args.empty() ? "(none)" : c.args[0]) + " as " + c.exename;
        EXPECT_EQ(g.found, c.found) << what;
        EXPECT_EQ(g.gamepath, c.path) << what;
        EXPECT_EQ(g.foldermode, c.folder) << what;
    }
}

// Changes environment variables for one scope and puts them back on destruction, so cases cannot
// affect each other or later tests. An empty optional records that the variable was unset, which
// differs from being set to an empty string.
struct EnvGuard {
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
    void set(const std::string& name, const char* value)
    {
        const char* old = std::getenv(name.c_str());
        // The old value is copied before setenv runs, since changing the environment may
        // invalidate the pointer getenv returned.
        saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        if (value) ::setenv(name.c_str(), value, 1);
        else ::unsetenv(name.c_str());
    }
    ~EnvGuard()
    {
        // Undone newest first, so a name set twice ends with the value it had before the first
        // change.
        for (auto it = saved.rbegin(); it != saved.rend(); ++it) {
            if (it->second) ::setenv(it->first.c_str(), it->second->c_str(), 1);
            else ::unsetenv(it->first.c_str());
        }
    }
};

TEST(TempDirChoice, FirstVariableNamingADirectory)
{
    ScratchDir d;
    d.mkdir("a");
    d.mkdir("b");
    // These strings must outlive the table below, which holds pointers into them.
    std::string a = d / "a", b = d / "b", bslash = b + "/", nothere = d / "missing";
    struct { const char *temp, *tmp, *tmpdir; std::string want; } cases[] = {
        {a.c_str(), b.c_str(), nullptr, a + "/"},
        {nothere.c_str(), b.c_str(), nullptr, b + "/"},
        {nullptr, nullptr, bslash.c_str(), b + "/"},
        {"a", nullptr, nullptr, a + "/"},              // relative: from the current directory
        {nothere.c_str(), nullptr, nullptr, "/tmp/"},
    };
    for (auto& c : cases) {
        EnvGuard env;
        // All three are set or unset in each case, so a value inherited from the real environment
        // cannot decide the result.
        env.set("TEMP", c.temp);
        env.set("TMP", c.tmp);
        env.set("TMPDIR", c.tmpdir);
        EXPECT_EQ(systemtempdir(d.str()), c.want);
    }
    EXPECT_EQ(privatetempdir("/tmp/"), "/tmp/veldante-" + std::to_string(::getuid()) + "/");
}

// Word 0 of each 50-byte set is its frequency; a cut-off last set, sets past
// the file and a missing file read as 0.
TEST_F(SessionFixture, FormationSetFrequencies)
{
    session.archinym = "fs";
    session.gamebase = session.workingdir + "/fs";
    // Filled with a nonzero value so that the zeros expected next must have been written by the
    // load, here with no file present.
    formationsetfreq.fill(7);
    loadformationsets();
    EXPECT_EQ(formationsetfreq, decltype(formationsetfreq){});
    std::string efs(50, '\0');
    efs[0] = 30;
    efs += std::string(50, '\0');
    // Words are little-endian and signed: FB FF is 0xFFFB, or -5. The explicit lengths matter here
    // and below, because a plain literal would stop at its first zero byte.
    efs += std::string("\xFB\xFF", 2) + std::string(48, '\0');   // -5
    efs += std::string("\x09\x00", 2);                              // 9, the rest of the set cut off
    // The temporary stream closes at the end of this statement, so all 152 bytes are in the file
    // before it is loaded.
    std::ofstream(lumppath("efs"), std::ios::binary) << efs;
    loadformationsets();
    EXPECT_EQ(formationsetfreq[0], 30);
    EXPECT_EQ(formationsetfreq[1], 0);
    EXPECT_EQ(formationsetfreq[2], -5);
    EXPECT_EQ(formationsetfreq[3], 0);
    EXPECT_EQ(formationsetfreq[254], 0);
}

TEST_F(SessionFixture, CleanWorkingDirDeletesEverythingOutsideFolderMode)
{
    for (auto n : {"game.gen", "QD", "dt1.tmp", "noext", ".hidden"}) workfile(n);
    cleanworkingdir();
    EXPECT_TRUE(workfiles().empty());
    EXPECT_FALSE(isfile(session.tmpdir + "filelist.tmp"));
}

TEST_F(SessionFixture, CleanWorkingDirInFolderModeOnlyThePlayersFiles)
{
    session.foldermode = true;
    // Extensions match in any case but must match whole: A.TMP and s.QDZ go while keep.bmdx stays.
    // QD goes as a bare name, yet qd.txt stays, and scripts.txt goes although another .txt file is
    // kept.
    for (auto n : {"game.gen", "archinym.lmp", "A.TMP", "s.qdx", "s.QDZ", "song.bmd", "scripts.txt",
                   "QD", "keep.bmdx", "qd.txt"})
        workfile(n);
    cleanworkingdir();
    EXPECT_EQ(workfiles(), (std::vector<std::string>{"archinym.lmp", "game.gen", "keep.bmdx", "qd.txt"}));
}

TEST_F(SessionFixture, CleanWorkingDirKeepsTheLockItHoldsBeforeTheGameIsChosen)
{
    int err = 0;
    ASSERT_TRUE(session.lock.acquire(session.workingdir + "/lockfile.tmp", err));
    workfile("old.tmp");
    cleanworkingdir();
    EXPECT_EQ(workfiles(), std::vector<std::string>{"lockfile.tmp"});
    // Only this flag changes between the two calls; the lock itself is still held when its file is
    // deleted.
    session.lockopened = true;   // the lock is the game's now: the exit deletes it
    cleanworkingdir();
    EXPECT_TRUE(workfiles().empty());
}

// Files of a directory this user may not write cannot be deleted: the error
// comes out, and the other files are still tried.
TEST_F(SessionFixture, CleanWorkingDirReportsAFileThatCannotGo)
{
    workfile("a.tmp");
    workfile("b.tmp");
    asuser::handover(root.path);
    ::chmod(session.workingdir.c_str(), 0500);
    // Permission bits do not bind root, so the cleanup runs through the asuser helper. The outcome
    // comes back as a string, compared after the directory is writable again.
    VD_AS_USER(seen, [] {
        try {
            cleanworkingdir();
            return std::string("cleaned");
        } catch (const FileError&) {
            return std::string("FileError");
        }
    });
    ::chmod(session.workingdir.c_str(), 0700);
    EXPECT_EQ(seen, "FileError");
    EXPECT_EQ(workfiles(), (std::vector<std::string>{"a.tmp", "b.tmp"}));
    // The same directory writable again: both go.
    cleanworkingdir();
    EXPECT_TRUE(workfiles().empty());
}

TEST_F(SessionFixture, ExitCleanupRemovesTheDirectoryOnceAndKeepsAFolder)
{
    workfile("game.gen");
    exitcleanup();
    EXPECT_FALSE(workingdirexists());
    EXPECT_FALSE(session.workingdirowned);
    // Gives the session a working directory again but leaves the exit marker set, so the next
    // cleanup must leave that directory alone. Only resetexitstate, further down, lets cleanup run
    // again.
    resetsession();
    exitcleanup();   // not reset: already done, nothing happens
    EXPECT_TRUE(workingdirexists());

    resetexitstate();
    resetsession();
    session.foldermode = true;
    workfile("game.gen");
    exitcleanup();
    EXPECT_EQ(workfiles(), std::vector<std::string>{"game.gen"});   // kill.tmp made and removed
}

TEST_F(SessionFixture, ExitProgramThrowsItsStatus)
{
    try {
        exitprogram(false, 1);
        // Reached only if no exception was thrown; without it, a plain return would skip the
        // status check unnoticed.
        FAIL() << "exitprogram returned";
    } catch (const ProgramExit& e) {
        EXPECT_EQ(e.code, 1);
    }
    EXPECT_FALSE(workingdirexists());
    EXPECT_TRUE(exitinprogress());
}

TEST_F(SessionFixture, StopSignalEndsAtTheFrameEndThroughTheExit)
{
    // Must come before the raise: under the default action SIGTERM would kill the test process.
    platform::installstophandlers();
    resetframecount();
    // Clears any frame limit left by another test, so the signal is what ends the frame.
    runopts = RunOptions{};
    std::raise(SIGTERM);
    // Stays -1 if endframe returns normally, which then fails the comparison with 128 + 15 = 143.
    int code = -1;
    try {
        endframe();
    } catch (const ProgramExit& e) {
        code = e.code;
    }
    // The pending signal and both handlers are process-wide; left in place, they would affect
    // later tests that end a frame or receive a signal.
    platform::clearstopsignal();
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
    EXPECT_EQ(code, 128 + SIGTERM);
    EXPECT_FALSE(workingdirexists());
}

TEST_F(SessionFixture, FramesLimitEndsTheProgram)
{
    resetframecount();
    runopts = RunOptions{};
    runopts.frames = 2;
    // With a limit of 2 the first frame must pass. The second is counted before the throw, so the
    // counter reads 2 afterwards.
    endframe();
    EXPECT_THROW(endframe(), ProgramExit);
    EXPECT_EQ(framecount(), 2);
    runopts = RunOptions{};
}

} // namespace
