/*
 * Exercises the fatal-error screens, text wrapping, the debug log and the crash report. The
 * fatal-error tests feed scripted keys through a replaceable key source and turn the program's
 * exit, which arrives as an exception, into a status number they can compare. A run shows up to
 * two prompts: Escape on either ends the program with status 1, while another key on both lets it
 * continue. The log and the working files left behind are then checked. The key source and the log
 * sink outlast the call that sets them, so they have to be cleared again.
 */
#include "gfx/input.h"
#include "state/gamestate.h"
#include "util/debuglog.h"
#include "util/errors.h"
#include "gfx/text.h"
#include "gfx/video.h"
#include "state/session.h"
#include "ui/errorscreens.h"

#include <algorithm>

#include "unit/sessionfixture.h"

#include <deque>

namespace {

// Hands out keys from the front of the deque, one per request, so their order is the order of the
// prompts.
struct FatalError : SessionFixture {
    std::deque<int> keys;
    void SetUp() override
    {
        SessionFixture::SetUp();
        // The lambda captures this, so TearDown has to clear the source before the fixture object
        // goes away.
        setfatalerrorkeysource([this] {
            // A prompt beyond the scripted keys fails at once instead of waiting. The helper run
            // catches only ProgramExit, so this exception passes through it and fails the test.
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
        // Placed after the handler so that capturing ends whether fatalerror returned or threw;
        // gtest allows only one stdout capture at a time.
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
    // An empty deque, with no exception from the key source, means that exactly two keys were
    // asked for.
    EXPECT_TRUE(keys.empty());
    EXPECT_EQ(readwhole(root / "g_debug.txt"), "fatal error:general data missing from x\n");
    EXPECT_EQ(workfiles(), std::vector<std::string>{"game.gen"});
}

TEST_F(FatalError, EscapeOnEitherPromptEndsWithStatusOneAndCleansUp)
{
    // The printed text depends on where Escape was pressed: the bare message at the first prompt,
    // the message with its prefix at the second.
    struct { std::deque<int> keys; const char* printed; } cases[] = {
        {{scancode::esc}, "broken\n"},
        {{scancode::space, scancode::esc}, "fatal error:broken\n"},
    };
    for (auto& c : cases) {
        // The first case ends the program and removes the working folder, so exit state and
        // session are both reset before the next run.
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
    // Only the temporary page file goes; in folder mode game.gen stays although the program ends
    // with status 1.
    EXPECT_EQ(workfiles(), std::vector<std::string>{"game.gen"});
}

TEST(WrapText, BreaksAfterBlanksAndFoldersWithinTheWidth)
{
    // The field most caps the number of lines. At width 36 the first line stops after /tmp/ with
    // 31 characters, since the next folder would make 42; at width 9, "three" stands alone because
    // "three four" needs 10. A blank at a break is dropped, a slash is kept. A word with no break
    // point is cut at the width, 90 into 40, 40 and 10, and with most at 2 the last 10 are lost.
    // Empty text still gives one empty line.
    struct { std::string text; int width, most; std::vector<std::string> lines; } cases[] = {
        {"short", 36, 5, {"short"}},
        {"general data missing from /tmp/veldante-0/playing.tmp/demo", 36, 5,
         {"general data missing from /tmp/", "veldante-0/playing.tmp/demo"}},
        {"one two three four", 9, 5, {"one two", "three", "four"}},
        {std::string(90, 'x'), 40, 5, {std::string(40, 'x'), std::string(40, 'x'), std::string(10, 'x')}},
        {std::string(90, 'x'), 40, 2, {std::string(40, 'x'), std::string(40, 'x')}},
        {"", 40, 3, {""}},
    };
    for (auto& c : cases) EXPECT_EQ(wraptext(c.text, c.width, c.most), c.lines) << c.text;
}

// Both prompts start from a cleared page, show the whole message wrapped to
// the width they have, and the second names the program as it was called.
TEST_F(FatalError, PromptsAreClearedWrappedAndNameTheProgram)
{
    const std::string message = "general data missing from /tmp/veldante-0/playing.tmp/demo";
    session.exename = "mygame";
    // Any 77 still on the page when a key is asked for shows that the prompt did not clear it.
    vpage(0).fill(77);
    // A row band of page 0 against the text printed alone on a scratch page.
    auto showsline = [](const std::string& text, int x, int y) {
        clearpage(2);
        textcolor(15, 0);
        printstr(text, x, y, 2);
        // Looks one way only: a text pixel on page 2 must also be set on page 0, but extra marks
        // on page 0 do not fail it.
        for (int r = y; r < y + 8; ++r)
            for (int c = 0; c < 320; ++c)
                if (vpage(2)[r * 320 + c] == 15 && vpage(0)[r * 320 + c] != 15) return false;
        return true;
    };
    std::vector<std::string> problems;
    // The checks run inside the key source because that is when each prompt stands on page 0. The
    // counter n belongs to the lambda and tells the first prompt from the second, which is why the
    // lambda is mutable.
    setfatalerrorkeysource([&, n = 0]() mutable {
        const Page& p = vpage(0);
        if (std::count(p.begin(), p.end(), uint8_t{77}) != 0) problems.push_back("prompt " + std::to_string(n) + " not cleared");
        if (n == 0) {
            // The message's two lines lie inside the box: nothing written
            // past its right border.
            for (int r = 20; r < 38; ++r)
                for (int c = 311; c < 320; ++c)
                    if (p[r * 320 + c] != 0) problems.push_back("first prompt drawn past the box");
        } else {
            if (!showsline("general data missing from /tmp/", 0, 0)) problems.push_back("message line 1");
            if (!showsline("veldante-0/playing.tmp/demo", 0, 8)) problems.push_back("message line 2");
            if (!showsline("close mygame or press any other", 0, 32)) problems.push_back("the program's name");
        }
        ++n;
        return scancode::space;
    });
    EXPECT_EQ(run(message), -1);
    EXPECT_EQ(problems, std::vector<std::string>{});
}

TEST_F(SessionFixture, DebugLogAppends)
{
    // The temporary stream closes at the end of this statement, so its line is in the file before
    // debuglog adds to it.
    std::ofstream("g_debug.txt") << "earlier\n";
    debuglog("one");
    debuglog("two");
    EXPECT_EQ(readwhole("g_debug.txt"), "earlier\none\ntwo\n");
}

// While a sink is set the file is left alone; clearing the sink writes the file again.
TEST_F(SessionFixture, DebugLogSinkTakesTheLinesInstead)
{
    // Static, so the lambda can use it without a capture. It outlives the test, hence the clear in
    // case the test is repeated in one process.
    static std::vector<std::string> taken;
    taken.clear();
    setdebuglogsink([](const std::string& line) { taken.push_back(line); });
    debuglog("one");
    setdebuglogsink(nullptr);
    debuglog("two");
    EXPECT_EQ(taken, std::vector<std::string>{"one"});
    // The line the sink took is not written later either.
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
    // The empty third line counts towards the six. A wrong count stops the test before the lines
    // are indexed.
    ASSERT_EQ(lines.size(), 6u) << out;
    EXPECT_EQ(lines[0], "Please report this exact error message to crash-reports@veldante.example");
    EXPECT_EQ(lines[1], "Be sure to describe in detail what you were doing when it happened");
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(lines[3], "VELDANTE Player wip 20070405");
    // With position 0, rfind can match only at the very start, so this is a prefix test; the
    // memory figures vary and are not compared.
    EXPECT_EQ(lines[4].rfind("Memory Info: ", 0), 0u);
    EXPECT_NE(lines[4].find("KB free"), std::string::npos);
    EXPECT_EQ(lines[5].rfind("Executable: /", 0), 0u);
}

} // namespace
