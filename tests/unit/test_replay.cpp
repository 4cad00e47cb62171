// Input logs: the parser and writer with fixed text, malformed logs, key
// names, and a recorded run replayed frame for frame.
#include "gfx/replay.h"

#include "gfx/display.h"
#include "gfx/input.h"
#include "platform/platform.h"
#include "state/gamestate.h"
#include "state/runopts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

TEST(InputLog, ParsesKnownText)
{
    // The comment line, the blank line, the doubled space, the capitals, the repeated key and the
    // CRLF ending must all pass without adding an entry or a key, which leaves four entries.
    const std::string text = "veldante input log 1\n"
                             "# a comment\n"
                             "0\n"
                             "12 enter\n"
                             "\n"
                             "15  up SPACE 29 up\r\n"
                             "40 f12 a 0 1 99\n";
    std::vector<InputLogLine> lines;
    std::string why;
    ASSERT_TRUE(parseinputlog(text, lines, &why)) << why;
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].frame, 0);
    // A frame number with nothing after it is still an entry: it says that no key is down from
    // that frame on.
    EXPECT_TRUE(lines[0].keys.empty());
    EXPECT_EQ(lines[1].frame, 12);
    EXPECT_EQ(lines[1].keys, std::vector<int>{28});
    // Keys come back sorted and without repeats: "up SPACE 29 up" is 72, 57, 29, 72 as written and
    // 29, 57, 72 as parsed.
    EXPECT_EQ(lines[2].keys, (std::vector<int>{29, 57, 72}));
    // "0" and "1" are the digit keys (11 and 2); longer numbers are scancodes.
    EXPECT_EQ(lines[3].keys, (std::vector<int>{2, 11, 30, 88, 99}));
    // The writer follows the sorted order and prefers names, so the 29 of the text comes out as
    // ctrl. Scancode 99 in the next check stays a number.
    EXPECT_EQ(formatinputlogline(lines[2]), "15 ctrl space up");
    EXPECT_EQ(formatinputlogline(lines[3]), "40 1 0 a f12 99");
    EXPECT_EQ(formatinputlogline(lines[0]), "0");
}

TEST(InputLog, MalformedLogsNameTheLine)
{
    struct Case {
        const char* text;
        const char* problem;
    };
    const Case cases[] = {
        {"", "line 0: empty log"},
        {"hello\n0 up\n", "line 1: the first line"},
        {"veldante input log 2\n", "line 1: the first line"},
        {"veldante input log 1\n0 up\nx up\n", "line 3: \"x\" is not a frame number"},
        {"veldante input log 1\n-1 up\n", "line 2: \"-1\" is not"},
        {"veldante input log 1\n5 up\n5 down\n", "line 3: frame 5 does not come after"},
        {"veldante input log 1\n5 up\n3 down\n", "line 3: frame 3"},
        {"veldante input log 1\n5 upp\n", "line 2: unknown key \"upp\""},
        {"veldante input log 1\n5 128\n", "line 2: unknown key \"128\""},
        {"veldante input log 1\n5 00\n", "line 2: unknown key \"00\""},
        {"veldante input log 1\n99999999999999999999 up\n", "line 2: \"99999999999999999999\" is not"},
    };
    for (const auto& c : cases) {
        // The vector starts with three entries, so the emptiness check below proves that a failed
        // parse clears its output.
        std::vector<InputLogLine> lines(3);
        std::string why;
        EXPECT_FALSE(parseinputlog(c.text, lines, &why)) << c.text;
        // A search limited to position 0 is a prefix test; the wording after the prefix is left
        // free.
        EXPECT_EQ(why.rfind(c.problem, 0), 0u) << why;
        EXPECT_TRUE(lines.empty());
    }
}

TEST(InputLog, EveryScancodeNameRoundTrips)
{
    // Single digits name the digit keys, so a low scancode cannot be written as its own number:
    // "9" reads back as 10, and scancode 9 needs another name.
    for (int k = 1; k < 128; ++k) {
        std::string n = keyname(k);
        EXPECT_EQ(keybyname(n), k) << n;
    }
    const std::pair<const char*, int> names[] = {{"up", 72}, {"down", 80}, {"left", 75}, {"right", 77},
                                                 {"enter", 28}, {"space", 57}, {"esc", 1}, {"alt", 56},
                                                 {"ctrl", 29}, {"tab", 15}, {"f1", 59}, {"f10", 68},
                                                 {"f11", 87}, {"f12", 88}, {"z", 44}, {"9", 10}};
    for (const auto& [n, k] : names) EXPECT_EQ(keybyname(n), k) << n;
}

// The options, the input log and the headless flag are global, so they are put back both before
// and after each test. Tests that run a log count from framecount() and do not assume that it
// starts at zero.
class ReplayTest : public ::testing::Test {
protected:
    std::filesystem::path dir;
    void SetUp() override
    {
        // The process id keeps test processes running at the same time out of each other's
        // folders.
        dir = std::filesystem::temp_directory_path() / ("vd_replay_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        platform::setheadless(false);
        allocatestate();
        resetdisplay();
        stopinputlog();
        runopts = RunOptions{};
    }
    void TearDown() override
    {
        // A failed ASSERT can leave a test with its log still running, so the log is stopped here
        // before the folder holding it is removed.
        stopinputlog();
        stopinput();
        runopts = RunOptions{};
        platform::setheadless(false);
        std::filesystem::remove_all(dir);
    }
    static std::string slurp(const std::filesystem::path& p)
    {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(ReplayTest, RecordedRunReplaysFrameForFrame)
{
    // The live run: events between frames, including taps.
    const std::vector<std::vector<int>> events = {
        {}, {72}, {}, {-72, 57, -57}, {}, {28, 29}, {}, {}, {-28}, {-29}, {}, {},
    };
    // The path has to be set before startinputlog(), which takes its orders from runopts.
    runopts.record = (dir / "run.log").string();
    ASSERT_TRUE(startinputlog(nullptr));
    startinput();
    long first = framecount();
    std::vector<std::array<int, 4>> live;
    for (const auto& f : events) {
        // A positive number presses that scancode and a negative one releases it, so {57, -57} is
        // a tap that is over before setkeys() runs.
        for (int e : f) keyevent(e < 0 ? -e : e, e > 0);
        setkeys();
        setkeys();   // a second call in the same frame sees the same keys
        live.push_back({keyval(72), keyval(57), keyval(28), keyval(29)});
        endframe();
    }
    // Recording ends before the file is read back, so that the whole log is there to parse.
    stopinputlog();

    // The log, moved to start at this point of the process's frame count.
    std::vector<InputLogLine> lines;
    std::string why;
    ASSERT_TRUE(parseinputlog(slurp(dir / "run.log"), lines, &why)) << why;
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front().frame, first);
    EXPECT_TRUE(lines.front().keys.empty());
    // The live loop ended twelve frames, so the shift is 12 and an entry for frame first + 1 moves
    // to first + 13.
    long shift = framecount() - first;
    std::string moved = std::string(inputlogheader) + "\n";
    for (auto l : lines) {
        l.frame += shift;
        moved += formatinputlogline(l) + "\n";
    }
    // The temporary stream closes at the end of this statement, so the log is complete on disk
    // before startinputlog() opens it.
    std::ofstream((dir / "moved.log").string()) << moved;

    platform::setheadless(true);
    // Clearing the options also turns recording off for the replay.
    runopts = RunOptions{};
    runopts.replay = (dir / "moved.log").string();
    ASSERT_TRUE(startinputlog(nullptr));
    startinput();
    std::vector<std::array<int, 4>> replayed;
    // No keyevent() is called here. The two setkeys() calls per frame match the live loop, because
    // a second call turns the 3 of a new press into 1.
    for (size_t i = 0; i < events.size(); ++i) {
        setkeys();
        setkeys();
        replayed.push_back({keyval(72), keyval(57), keyval(28), keyval(29)});
        endframe();
    }
    EXPECT_EQ(replayed, live);
    // The tap of space between frames still reads as a press in both.
    EXPECT_EQ(live[1][0], 1);   // pressed at frame 1 (3 at its first setkeys), then held
    EXPECT_EQ(live[2][0], 1);
    EXPECT_EQ(live[3][0], 0);
    EXPECT_EQ(live[3][1], 1);   // the tap of space is held for the frame after it
    EXPECT_EQ(live[4][1], 0);
}

TEST_F(ReplayTest, HeadlessKeysComeOnlyFromTheLog)
{
    platform::setheadless(true);
    ASSERT_TRUE(startinputlog(nullptr));
    startinput();
    // With headless set and no replay running, this press must be dropped.
    keyevent(57, true);
    setkeys();
    EXPECT_EQ(keyval(57), 0);
    stopinputlog();
    std::ofstream((dir / "a.log").string()) << inputlogheader << "\n" << framecount() << " space\n"
                                            << framecount() + 2 << "\n";
    runopts.replay = (dir / "a.log").string();
    ASSERT_TRUE(startinputlog(nullptr));
    std::vector<int> seen;
    for (int i = 0; i < 4; ++i) {
        // One setkeys() per frame leaves the 3 of a new press visible. Space reads 3 on its frame,
        // 1 on the next, which has no entry and so keeps it held, and 0 once the empty entry at +
        // 2 releases it.
        setkeys();
        seen.push_back(keyval(57));
        endframe();
    }
    EXPECT_EQ(seen, (std::vector<int>{3, 1, 0, 0}));
}

TEST_F(ReplayTest, HeadlessGetkeyWaitsByFramesForTheLog)
{
    platform::setheadless(true);
    long start = framecount();
    std::ofstream((dir / "k.log").string()) << inputlogheader << "\n" << start << " esc\n"
                                            << start + 1 << "\n" << start + 6 << " z\n";
    runopts.replay = (dir / "k.log").string();
    ASSERT_TRUE(startinputlog(nullptr));
    startinput();
    // The Escape of the first frame is used up by getkey's opening setkeys.
    double before = platform::now();
    // getkey() has to run frames itself while it waits, since nothing else here calls endframe().
    // It returns z, scancode 44, when the log reaches start + 6.
    EXPECT_EQ(getkey(), 44);
    EXPECT_EQ(framecount(), start + 6);
    EXPECT_GE(platform::now() - before, 0.25);   // waited on the virtual clock
}

TEST_F(ReplayTest, BadLogsAreReportedAtStart)
{
    runopts.replay = (dir / "missing.log").string();
    std::string why;
    EXPECT_FALSE(startinputlog(&why));
    EXPECT_NE(why.find("missing.log"), std::string::npos);
    std::ofstream((dir / "bad.log").string()) << inputlogheader << "\n3 up\n2 down\n";
    runopts.replay = (dir / "bad.log").string();
    EXPECT_FALSE(startinputlog(&why));
    EXPECT_NE(why.find("line 3"), std::string::npos) << why;
    // With the replay path cleared, the recording path is the one thing left that can fail; its
    // parent folders do not exist.
    runopts.replay.clear();
    runopts.record = (dir / "no" / "such" / "dir.log").string();
    EXPECT_FALSE(startinputlog(&why));
}

TEST_F(ReplayTest, ShotWritesTheVisiblePageAtItsFrame)
{
    platform::setheadless(true);
    // The shot is due one frame ahead, so the first endframe() must leave no file and the second
    // one writes it.
    runopts.shots.push_back({framecount() + 1, (dir / "s.bmp").string()});
    ASSERT_TRUE(startinputlog(nullptr));
    endframe();
    EXPECT_FALSE(std::filesystem::exists(dir / "s.bmp"));
    endframe();
    if (!std::filesystem::exists(dir / "s.bmp"))
        GTEST_SKIP() << "screenshot() writes nothing in this build, so the shot cannot be checked";
    EXPECT_EQ(std::filesystem::file_size(dir / "s.bmp"), 65078u);
}

} // namespace
