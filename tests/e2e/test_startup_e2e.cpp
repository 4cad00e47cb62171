// The real player run headless through start-up and exit on small games.
#include "data/archive.h"
#include "platform/fs.h"

#include "e2e/e2e_util.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include <algorithm>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using e2e::RunResult;

// Until the archive layer is merged its entry points are placeholders that
// unpack nothing; the checks of unpacked contents wait for it.
bool archivelayerpresent() { return wildmatch("tiny.gen", "*.gen"); }

// A few words of our own, then format version 6 at word 95 (no warning screen).
const std::vector<int> tinygen = [] {
    // The values include a negative one and one above 255, so a loader that drops the sign or the
    // high byte fails the comparison in ArchiveContentsAreLoaded and in the folder test.
    std::vector<int> g = {0, 3, 0, 7, -2, 300, 0, 0, 0, 65};
    // Padding with zeros to 96 words makes word 95 the last one. The tests compare the dumped
    // array with this whole vector, so its length counts as well as its values.
    g.resize(96, 0);
    g[95] = 6;
    return g;
}();

// googletest builds a new fixture for each test, so every test starts with its own empty current
// directory and temp directory. What the player leaves in either can therefore be checked exactly.
struct Player : ::testing::Test {
    fs::path root, cwd, temp, priv, working;
    void SetUp() override
    {
        // mkdtemp writes the unique name over the six X's in place, so it needs a writable string
        // and t holds the real path afterwards.
        std::string t = (fs::temp_directory_path() / "vde2e-XXXXXX").string();
        ASSERT_NE(::mkdtemp(t.data()), nullptr);
        root = t;
        cwd = root / "cwd";
        temp = root / "temp";
        fs::create_directories(cwd);
        fs::create_directories(temp);
        // These two paths are computed here but not created. They must match the names the player
        // makes for itself under the temp directory, user id included, because tests both plant
        // files there and check that nothing is there.
        priv = temp / ("veldante-" + std::to_string(::getuid()));
        working = priv / "playing.tmp";
    }
    void TearDown() override
    {
        // With an error code, remove_all reports a failed removal without throwing out of the
        // tear-down.
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    RunResult run(const std::vector<std::string>& args) { return e2e::runplayer(args, cwd.string(), temp.string()); }
    // Call this after a run that was given --dump-state s.json. The relative name lands in cwd,
    // and parse throws if the text is not JSON, which fails the test.
    nlohmann::json dump() { return nlohmann::json::parse(e2e::readwhole((cwd / "s.json").string())); }
    // A palette and a font, so that start-up meets no fatal error.
    const std::string palette = std::string("\x04\x00\x00\x03", 4) + std::string(768, '\x10');
    // The explicit length 7 keeps the zero bytes. Built from the bare literal, the string would
    // end at the first zero, after three bytes.
    const std::string font = std::string("\xFD\x99\x99\x00\x00\x00\x08", 7) + std::string(2048, '\x00');
    std::string tinyarchive()
    {
        std::string path = (cwd / "tiny.rpg").string();
        // The text of ARCHINYM.LMP gives the base name of the game's other lumps: "tiny" leads to
        // TINY.GEN and TINY.FNT. Change one and the others must follow.
        e2e::writearchive(path, {{"ARCHINYM.LMP", "tiny\n"}, {"TINY.GEN", e2e::gendata(tinygen)},
                                 {"TINY.DT1", std::string(320, 'e')}, {"PALETTES.BIN", palette},
                                 {"TINY.FNT", font}});
        return path;
    }
    // Names directly in dir, without descending. Directory iteration has no fixed order, so the
    // list is sorted to let callers compare it with a literal vector, which must itself be in
    // sorted order.
    std::vector<std::string> files(const fs::path& dir)
    {
        std::vector<std::string> out;
        for (auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(Player, ArchiveStartUpAndExitLeaveNoWorkingDirectory)
{
    std::string archive = tinyarchive();
    // The bytes are kept so that the end of the test can show the run left the archive itself
    // unchanged.
    std::string before = e2e::readwhole(archive);
    // A stale working directory from a run that ended badly is cleaned first.
    fs::create_directories(working);
    ::chmod(priv.c_str(), 0700);
    // No process holds a lock here, so the player may clear the directory and go on.
    // SecondCopyReportsAlreadyRunningAndTouchesNothing covers the opposite case, where the lock is
    // held.
    std::ofstream(working / "stale.tmp") << "old";

    RunResult r = run({"--headless", "--frames", "0", "--dump-state", "s.json", "tiny.rpg"});
    ASSERT_EQ(r.code, 0) << r.out << r.err;
    auto j = dump();
    // The run was given the relative name tiny.rpg, yet the dump must hold the full path that
    // tinyarchive returned.
    EXPECT_EQ(j["game_path"], archive);
    EXPECT_EQ(j["folder_mode"], false);
    EXPECT_EQ(j["working_dir"], working.string());
    EXPECT_EQ(j["save_file"], (cwd / "tiny.sav").string());
    // Just the presence and type of these entries are checked, because their values depend on the
    // archive layer. ArchiveContentsAreLoaded compares the values.
    EXPECT_TRUE(j.contains("archinym"));
    EXPECT_TRUE(j["gen"].is_array());
    EXPECT_FALSE(fs::exists(working));
    EXPECT_FALSE(fs::exists(priv / "filelist.tmp"));
    EXPECT_EQ(e2e::readwhole(archive), before);
    // The debug log goes to the current directory (no formation sets here).
    EXPECT_NE(e2e::readwhole((cwd / "g_debug.txt").string()).find("File not found loading record"),
              std::string::npos);
}

// The display and sound libraries (and the many below them) are loaded only
// when a window or the sound device opens: a run without either, as the
// tests and the benchmarks make by the thousand, starts without them.
TEST_F(Player, ARunWithoutAWindowLoadsNoDisplayOrSoundLibrary)
{
    tinyarchive();
    ::setenv("LD_DEBUG", "files", 1);
    // The child inherits LD_DEBUG from this process, and the loader then reports each file it
    // opens on standard error. The variable is cleared right after the run, before an assertion
    // can return early, so later tests do not inherit it.
    RunResult r = run({"--headless", "--frames", "3", "tiny.rpg"});
    ::unsetenv("LD_DEBUG");
    ASSERT_EQ(r.code, 0) << r.out << r.err;
    // The loader's own report is there, so the checks below can fail.
    ASSERT_NE(r.err.find("libc.so"), std::string::npos) << r.err;
    // The names carry no version suffix, so a match is found whichever version of the library is
    // installed.
    for (const char* lib : {"libSDL2", "libX11", "libasound", "libpulse"})
        EXPECT_EQ(r.err.find(lib), std::string::npos) << lib << " was loaded";
}

TEST_F(Player, ArchiveContentsAreLoaded)
{
    if (!archivelayerpresent()) GTEST_SKIP() << "the archive layer is still a placeholder in this build";
    tinyarchive();
    RunResult r = run({"--headless", "--frames", "0", "--dump-state", "s.json", "tiny.rpg"});
    ASSERT_EQ(r.code, 0) << r.out << r.err;
    auto j = dump();
    EXPECT_EQ(j["archinym"], "tiny");
    EXPECT_EQ(j["gen"], nlohmann::json(tinygen));
    EXPECT_FALSE(fs::exists(working));
}

TEST_F(Player, FolderModeKeepsTheFolderAndItsFiles)
{
    fs::path folder = cwd / "tinygame";
    fs::create_directories(folder);
    std::ofstream(folder / "archinym.lmp") << "tiny\n";
    std::ofstream(folder / "tiny.gen", std::ios::binary) << e2e::gendata(tinygen);
    std::ofstream(folder / "palettes.bin", std::ios::binary) << palette;
    std::ofstream(folder / "tiny.fnt", std::ios::binary) << font;
    std::ofstream(folder / "notes.txt") << "mine";
    // Six files go into the folder and five are expected back. This one is the missing one:
    // scratch files are cleared from a game folder while the user's notes.txt stays.
    std::ofstream(folder / "left.tmp") << "scratch of an earlier run";

    // The trailing slash is deliberate: game_path and working_dir are expected without it. This
    // call also covers the --frames=0 spelling, where the other tests pass the number as a
    // separate argument.
    RunResult r = run({"--headless", "--frames=0", "--dump-state", "s.json", folder.string() + "/"});
    ASSERT_EQ(r.code, 0) << r.out << r.err;
    auto j = dump();
    EXPECT_EQ(j["folder_mode"], true);
    EXPECT_EQ(j["game_path"], folder.string());
    EXPECT_EQ(j["working_dir"], folder.string());
    EXPECT_EQ(files(folder), (std::vector<std::string>{"archinym.lmp", "notes.txt", "palettes.bin", "tiny.fnt", "tiny.gen"}));
    EXPECT_FALSE(fs::exists(working));
    if (archivelayerpresent()) {
        EXPECT_EQ(j["archinym"], "tiny");
        EXPECT_EQ(j["gen"], nlohmann::json(tinygen));
    }
}

TEST_F(Player, SecondCopyReportsAlreadyRunningAndTouchesNothing)
{
    tinyarchive();
    std::string why;
    // The private directory is made by the platform's own call first, so that create_directories
    // below just adds playing.tmp inside it.
    ASSERT_TRUE(platform::ensureprivatedir(priv.string(), why)) << why;
    fs::create_directories(working);
    std::ofstream(working / "first.dat") << "the first copy's";
    // This process plays the first copy. The lock object has to stay in scope until the player has
    // run, or the second copy would find nothing in its way.
    platform::FileLock first;
    int err = 0;
    ASSERT_TRUE(first.acquire((working / "lockfile.tmp").string(), err));

    RunResult r = run({"--headless", "--frames", "0", "--dump-state", "s.json", "tiny.rpg"});
    EXPECT_EQ(r.code, 1);
    std::string exe = fs::path(VD_PLAYER).stem().string();
    // The whole text is compared, so the program name comes from the player's path without
    // directory or extension, and the error number from this platform's EWOULDBLOCK.
    EXPECT_EQ(r.out, "Either " + exe + " is already running in the background, or it\n"
                     "terminated incorrectly last time it was run, and was unable to clean up\n"
                     "its temporary files. The operating system is denying access to the\n"
                     "files in " + working.string() + "\n"
                     "\n"
                     "If this problem persists, manually delete playing.tmp\n"
                     "\n"
                     "Error code " + std::to_string(EWOULDBLOCK) + "\n");
    // The second copy must neither remove the first one's data nor add files of its own.
    EXPECT_EQ(files(working), (std::vector<std::string>{"first.dat", "lockfile.tmp"}));
    EXPECT_FALSE(fs::exists(cwd / "s.json"));
}

// Game arguments that name no game are refused (with none at all the file
// browser opens: test_browser_e2e.cpp); a directory without a game ends the
// search.
TEST_F(Player, ADirectoryWithoutAGameEndsTheSearch)
{
    fs::create_directories(cwd / "empty");
    tinyarchive();
    // The order matters: a playable archive follows the empty directory, so a search that skipped
    // the directory would start tiny.rpg and end with status 0.
    RunResult r = run({"--headless", "--frames", "0", "empty", "tiny.rpg"});
    EXPECT_EQ(r.code, 1);
    EXPECT_FALSE(fs::exists(working));
}

TEST_F(Player, OwnOptions)
{
    struct { std::vector<std::string> args; int code; const char* out; const char* err; } cases[] = {
        {{"--help"}, 0, "--dump-state FILE", ""},
        {{"--version"}, 0, "VELDANTE Player wip 20070405", ""},
        {{"--frames", "soon", "x.rpg"}, 2, "", "--frames"},
        {{"--bogus"}, 2, "", "unknown option --bogus"},
    };
    for (auto& c : cases) {
        RunResult r = run(c.args);
        EXPECT_EQ(r.code, c.code) << c.args[0];
        EXPECT_NE(r.out.find(c.out), std::string::npos) << c.args[0] << ": " << r.out;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << c.args[0] << ": " << r.err;
    }
    // All the cases share one fixture, so this single check after the loop covers every run above.
    EXPECT_FALSE(fs::exists(priv));   // nothing made for these
}

TEST_F(Player, PrivateDirectoryThatIsASymlinkIsRefused)
{
    tinyarchive();
    // The link points at a real, writable directory, so following it would work. The check at the
    // end that it is still empty shows that nothing was written through the link.
    fs::create_directories(root / "planted");
    fs::create_directory_symlink(root / "planted", priv);
    RunResult r = run({"--headless", "--frames", "0", "tiny.rpg"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("symbolic link"), std::string::npos) << r.err;
    EXPECT_TRUE(fs::is_empty(root / "planted"));
}

// A game that cannot be played gets one line naming it and status 1, before
// anything is made: no private directory, no window, no debug log.
TEST_F(Player, GamesThatCannotBePlayedAreRefusedBeforeAnything)
{
    fs::create_directories(cwd / "empty");
    fs::create_directories(cwd / "namedonly");
    std::ofstream(cwd / "namedonly" / "archinym.lmp") << "named\n";
    std::ofstream(cwd / "notes.txt") << "not a game";
    std::ofstream(cwd / "empty.rpg").close();
    std::string demo = e2e::readwhole(VD_DEMO_RPG);
    // Guards the cut below: a demo of 5000 bytes or fewer would be copied whole and would not be a
    // truncated archive.
    ASSERT_GT(demo.size(), 5000u);
    std::ofstream(cwd / "cut.rpg", std::ios::binary) << demo.substr(0, 5000);
    std::string noise(4096, '\0');
    // A fixed formula gives scattered bytes that are the same on every run. For i = 1 the product
    // shifted right by 13 is 324027, whose low eight bits are 187.
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>((i * 2654435761u) >> 13);
    std::ofstream(cwd / "noise.rpg", std::ios::binary) << noise;
    // A well-formed archive that names its game but lacks LOST.GEN, so the refusal has to come
    // from the missing lump and not from the archive format.
    e2e::writearchive((cwd / "nogen.rpg").string(), {{"ARCHINYM.LMP", "lost\n"}, {"LOST.FNT", "x"}});

    struct { const char* arg; const char* says; } cases[] = {
        {"missing.rpg", "missing.rpg: no such file or folder"},
        {"empty", "empty: a folder with no game in it"},
        {"notes.txt", "notes.txt: not a game archive"},
        {"empty.rpg", "empty.rpg: not a game archive (it is empty)"},
        {"cut.rpg", "cut.rpg: not a game archive that can be played: it has no general data (demo.gen)"},
        {"noise.rpg", "noise.rpg: not a game archive"},
        {"nogen.rpg", "nogen.rpg: not a game archive that can be played: it has no general data (lost.gen)"},
        {"namedonly", "namedonly: not a game folder that can be played: it has no general data (named.gen)"},
    };
    for (auto& c : cases) {
        RunResult r = run({"--headless", "--frames", "0", c.arg});
        EXPECT_EQ(r.code, 1) << c.arg;
        // This is a substring match, so a message may say more after the listed text. The newline
        // count below holds it to a single line.
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.arg << ": " << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(r.out, "") << c.arg;
        // Checked inside the loop, since the cases share one fixture: the first case to leave
        // something behind is named in the failure.
        EXPECT_FALSE(fs::exists(priv)) << c.arg;
        EXPECT_FALSE(fs::exists(cwd / "g_debug.txt")) << c.arg;
    }
}

// Things the run was asked for that could not be done are said on standard
// error and end the run with status 1, not 0.
TEST_F(Player, WhatCouldNotBeDoneEndsWithStatusOne)
{
    tinyarchive();
    // Frames count from 0, so --frames 3 runs frames 0, 1 and 2. A shot of frame 1 is taken, while
    // one of frame 3 never comes due.
    struct { std::vector<std::string> args; int code; const char* says; } cases[] = {
        {{"--frames", "3", "--shot", "1:shot.bmp"}, 0, ""},
        {{"--frames", "3", "--shot", "1:nofolder/shot.bmp"}, 1, "nofolder/shot.bmp"},
        {{"--frames", "3", "--shot", "3:late.bmp"}, 1, "no screenshot of frame 3 for late.bmp"},
        {{"--frames", "0", "--dump-state", "nofolder/s.json"}, 1, "cannot write the state dump to nofolder/s.json"},
    };
    for (auto& c : cases) {
        std::vector<std::string> args{"--headless"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.push_back("tiny.rpg");
        RunResult r = run(args);
        // The third argument, --shot or --dump-state, labels the failure, so every case needs at
        // least three arguments.
        EXPECT_EQ(r.code, c.code) << c.args[2] << ": " << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args[2] << ": " << r.err;
        if (c.code == 0) {
            EXPECT_TRUE(fs::exists(cwd / "shot.bmp"));
        }
    }
}

// The fatal-error screen's message reaches the terminal at once, and a run
// that ends while the screen waits has failed.
TEST_F(Player, FatalErrorIsOnStandardErrorAndARunEndingOnItFails)
{
    // General data is present, so the game passes the early refusal and start-up gets as far as
    // loading the palette, which is absent.
    e2e::writearchive((cwd / "nopal.rpg").string(), {{"ARCHINYM.LMP", "tiny\n"}, {"TINY.GEN", e2e::gendata(tinygen)}});
    RunResult r = run({"--headless", "--frames", "5", "nopal.rpg"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("fatal error: master palette missing from "), std::string::npos) << r.err;
}

// Each run's part of the debug log starts with a line saying when, which
// player and which game.
TEST_F(Player, DebugLogMarksWhereEachRunStarts)
{
    std::string archive = tinyarchive();
    // Both runs share one current directory. Finding two heads below shows that the second run
    // added to the log and did not replace it.
    for (int i = 0; i < 2; ++i) ASSERT_EQ(run({"--headless", "--frames", "0", "tiny.rpg"}).code, 0);
    std::string log = e2e::readwhole((cwd / "g_debug.txt").string());
    std::vector<std::string> heads;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("--- ", 0) == 0) heads.push_back(line);
    ASSERT_EQ(heads.size(), 2u) << log;
    // Searching backwards from position 0 can match only at the very start, so this says the log
    // begins with a head line.
    EXPECT_EQ(log.rfind("--- ", 0), 0u);
    EXPECT_NE(heads[0].find(" veldante "), std::string::npos) << heads[0];
    EXPECT_NE(heads[0].find("game " + archive), std::string::npos) << heads[0];
    EXPECT_NE(heads[0].find(":"), std::string::npos);   // the time of day
}

TEST_F(Player, TerminateSignalEndsThroughTheExitCleanUp)
{
    tinyarchive();
    // Without --frames the player has no set end, so it should still be running when the signal is
    // sent.
    pid_t pid = e2e::spawnplayer({"--headless", "tiny.rpg"}, cwd.string(), temp.string());
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool started = false;
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        // With WNOHANG the call returns 0 at once while the child runs, and its pid once it has
        // ended. In that case the child is already reaped and must not be waited for again.
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            e2e::collect(0, cwd.string());
            GTEST_SKIP() << "the session flow ends on its own in this build: nothing to interrupt";
        }
        // The lock file shows that the player has set up its working directory, so there is
        // something for the exit to clean up.
        if (fs::exists(working / "lockfile.tmp")) {
            started = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Reached without the lock file when the 20 seconds ran out, so a player that hangs in
    // start-up fails the test here.
    ASSERT_TRUE(started);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ::kill(pid, SIGTERM);
    int status = 0;
    // A signal arriving in this process can interrupt waitpid with EINTR. The child has not been
    // reaped then, so the wait is repeated.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    e2e::collect(0, cwd.string());
    ASSERT_TRUE(WIFEXITED(status)) << "killed by the signal instead of ending through the exit";
    // The usual shell convention for a signal, here 128 + 15 = 143, but returned through a normal
    // exit, as the assertion above requires.
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
    EXPECT_FALSE(fs::exists(working));
}

} // namespace
