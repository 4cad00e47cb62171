#include "gfx/input.h"
#include "state/gamestate.h"
#include "util/debuglog.h"
#include "util/errors.h"

#include "unit/sessionfixture.h"

#include <deque>

namespace {

struct FatalError : SessionFixture {
    std::deque<int> keys;
    void SetUp() override
    {
        SessionFixture::SetUp();
        setfatalerrorkeysource([this] {
            if (keys.empty()) throw std::runtime_error("the fatal-error screen waited for a key too often");
            int k = keys.front();
            keys.pop_front();
            return k;
        });
    }
    void TearDown() override
    {
        setfatalerrorkeysource(nullptr);
        SessionFixture::TearDown();
    }
    // Runs fatalerror; the exit status when it ended the program, -1 when it returned.
    int run(const std::string& message, std::string* out = nullptr)
    {
        testing::internal::CaptureStdout();
        int code = -1;
        try {
            fatalerror(message);
        } catch (const ProgramExit& e) {
            code = e.code;
        }
        std::string o = testing::internal::GetCapturedStdout();
        if (out) *out = o;
        return code;
    }
};

TEST_F(FatalError, AnyOtherKeyTwiceContinuesAndLogs)
{
    keys = {scancode::space, scancode::enter};
    workfile("game.gen");
    EXPECT_EQ(run("general data missing from x"), -1);
    EXPECT_TRUE(keys.empty());
    EXPECT_EQ(readwhole(root / "g_debug.txt"), "fatal error:general data missing from x\n");
    EXPECT_EQ(workfiles(), std::vector<std::string>{"game.gen"});
}

TEST_F(FatalError, EscapeOnEitherPromptEndsWithStatusOneAndCleansUp)
{
    struct { std::deque<int> keys; const char* printed; } cases[] = {
        {{scancode::esc}, "broken\n"},
        {{scancode::space, scancode::esc}, "fatal error:broken\n"},
    };
    for (auto& c : cases) {
        resetexitstate();
        resetsession();
        keys = c.keys;
        workfile("game.gen");
        std::string out;
        EXPECT_EQ(run("broken", &out), 1);
        EXPECT_EQ(out, c.printed);
        EXPECT_FALSE(workingdirexists());
    }
}

TEST_F(FatalError, EscapeInFolderModeKeepsTheGameFolder)
{
    session.foldermode = true;
    workfile("game.gen");
    workfile("temppage.tmp");
    keys = {scancode::space, scancode::esc};
    EXPECT_EQ(run("broken"), 1);
    EXPECT_EQ(workfiles(), std::vector<std::string>{"game.gen"});
}

TEST_F(SessionFixture, DebugLogAppends)
{
    std::ofstream("g_debug.txt") << "earlier\n";
    debuglog("one");
    debuglog("two");
    EXPECT_EQ(readwhole("g_debug.txt"), "earlier\none\ntwo\n");
}

// While a sink is set the file is left alone; clearing the sink writes the file again.
TEST_F(SessionFixture, DebugLogSinkTakesTheLinesInstead)
{
    static std::vector<std::string> taken;
    taken.clear();
    setdebuglogsink([](const std::string& line) { taken.push_back(line); });
    debuglog("one");
    setdebuglogsink(nullptr);
    debuglog("two");
    EXPECT_EQ(taken, std::vector<std::string>{"one"});
    EXPECT_EQ(readwhole("g_debug.txt"), "two\n");
}

TEST_F(SessionFixture, CrashReportLines)
{
    testing::internal::CaptureStdout();
    crashreport();
    std::string out = testing::internal::GetCapturedStdout();
    std::vector<std::string> lines;
    std::stringstream ss(out);
    for (std::string l; std::getline(ss, l);) lines.push_back(l);
    ASSERT_EQ(lines.size(), 6u) << out;
    EXPECT_EQ(lines[0], "Please report this exact error message to crash-reports@veldante.example");
    EXPECT_EQ(lines[1], "Be sure to describe in detail what you were doing when it happened");
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(lines[3], "VELDANTE Player wip 20070405");
    EXPECT_EQ(lines[4].rfind("Memory Info: ", 0), 0u);
    EXPECT_NE(lines[4].find("KB free"), std::string::npos);
    EXPECT_EQ(lines[5].rfind("Executable: /", 0), 0u);
}

} // namespace
