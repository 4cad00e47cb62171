// The screen runner's frame, the cursor list's rules and the title screen,
// driven frame by frame without the player.
#include "audio/audio.h"
#include "gfx/display.h"
#include "gfx/input.h"
#include "gfx/replay.h"
#include "gfx/video.h"
#include "platform/audio.h"
#include "platform/platform.h"
#include "screens/naming.h"
#include "screens/title.h"
#include "state/exit.h"
#include "state/gamestate.h"
#include "state/runopts.h"
#include "state/session.h"
#include "ui/screen.h"
#include "ui/widgets.h"

#include "unit/tempdir.h"
#include "unit/freshrun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs screens headless and checks the frame loop, the cursor list, the yes/no question, the title
// and the naming screen. A screen goes to its end through runscreen, or one frame at a time
// through startscreen and runframe; the checks then read shared globals such as trace, framecount,
// vispage and gen. Input comes from a replay log indexed by the frame count, or is written
// straight into ctrl. The fixture brings graphics up for each test and puts the globals back
// afterwards; the plain list and question tests go without it and zero ctrl when done.
class ScreenTest : public FreshRun {
protected:
    ScratchDir dir;
    // Read while the fixture is constructed, before a test body can put its own function in
    // screentimers.
    bool (*timers)(int) = screentimers;   // the script engine's, put back afterwards
    void SetUp() override
    {
        FreshRun::SetUp();
        platform::setheadless(true);
        initgraphics();
        session.workingdir = dir.str();
        session.gamebase = dir / "game";
    }
    // Keys come by frames from an input log, as in a headless replay: each
    // line is a frame number and the keys held from it on.
    void replay(const std::string& lines)
    {
        // The title test calls this once per case, so the earlier log is closed and the frame
        // count goes back to 0 first. Frame 3 in a log is then the fourth frame of that case, not
        // of the whole test.
        stopinputlog();
        resetframecount();
        dir.write("keys.log", std::string(inputlogheader) + "\n" + lines);
        runopts.replay = dir / "keys.log";
        std::string why;
        ASSERT_TRUE(startinputlog(&why)) << why;
    }
    void TearDown() override
    {
        screentimers = timers;
        stopinputlog();
        // runopts is global: a replay path or a limit of three frames set by one test would
        // otherwise outlive it.
        runopts = RunOptions{};
        resetexitstate();
        closegraphics();
        resetdisplay();
        platform::setheadless(false);
    }
};

// Global because tracetimers is a plain function with no object to write to. Entries from a screen
// and from its timers therefore fall into one list in the order they happened; tests clear it
// before a run.
std::vector<std::string> trace;

// Writes down what the runner asks of it, with the frame and pages it sees.
class TraceScreen : public Screen {
public:
    FrameRules r;
    int endat = -1;   // the step that ends the screen; -1 never
    int steps = 0;
    FrameRules rules() const override { return r; }
    void enter() override { trace.push_back("enter"); }
    bool step() override
    {
        trace.push_back("step " + std::to_string(framecount()) + " shown " + std::to_string(vispage));
        // Compares before counting, so endat is a zero-based step number: with endat 2 the third
        // call returns false and steps ends at 3.
        return steps++ != endat;
    }
    void draw(int page) override { trace.push_back("draw " + std::to_string(page) + " shown " + std::to_string(vispage)); }
    void fadingin() override { trace.push_back("fade " + std::to_string(framecount())); }
};

// Returning false means no interrupt, so a screen traced with these timers ends only by its own
// step.
bool tracetimers(int mode)
{
    trace.push_back("timers " + std::to_string(mode));
    return false;
}

} // namespace

TEST_F(ScreenTest, RunnerKeepsTheFrameOrderAndCountsOnlyFinishedFrames)
{
    trace.clear();
    screentimers = tracetimers;
    TraceScreen s;
    s.r.timers = 2;
    s.endat = 2;
    // The countdown drops once a frame: 2 to 1 in frame 0, 1 to 0 in frame 1. The fade is traced
    // as "fade 1" because it comes before the frame is counted.
    s.fadecountdown = 2;
    runscreen(s);
    // Each frame: timers, step, draw on the hidden page, exchange (the drawn
    // page is the one shown at the next step), fade countdown, frame wait.
    // The step that ends the screen draws nothing and ends no frame.
    EXPECT_EQ(trace, (std::vector<std::string>{"enter", "timers 2", "step 0 shown 0", "draw 1 shown 0", "timers 2",
                                               "step 1 shown 1", "draw 0 shown 1", "fade 1", "timers 2",
                                               "step 2 shown 0"}));
    // Three steps ran, but the last one ended the screen, so two frames were finished.
    EXPECT_EQ(framecount(), 2);
    EXPECT_FALSE(s.interrupted);

    // Exchanging first: the page drawn the frame before is shown, then the
    // other one is drawn. No timer mode: no timers.
    trace.clear();
    // Neither the frame count nor the pages are reset between the two runs, so this trace begins
    // at step 2 with page 0 shown. tracetimers is still installed, so the lack of "timers" entries
    // shows that the runner skipped the call.
    TraceScreen t;
    t.r.exchangefirst = true;
    t.endat = 1;
    runscreen(t);
    EXPECT_EQ(trace, (std::vector<std::string>{"enter", "step 2 shown 0", "draw 0 shown 1", "step 3 shown 1"}));
}

TEST_F(ScreenTest, FramesLimitEndsARunningScreenAfterThatManyFrames)
{
    trace.clear();
    runopts.frames = 3;
    TraceScreen s;
    // Starts at a value the limit does not give, so a run that returned without throwing
    // ProgramExit would fail the check for 0.
    int code = -1;
    try {
        runscreen(s);
    } catch (const ProgramExit& e) {
        code = e.code;
    }
    EXPECT_EQ(code, 0);
    EXPECT_EQ(s.steps, 3);
    EXPECT_EQ(framecount(), 3);
}

TEST_F(ScreenTest, TimerInterruptEndsTheScreenBeforeItsStep)
{
    // Static so that the lambda can count without a capture; only a lambda without captures
    // converts to the function pointer screentimers holds. It is zeroed separately because a
    // static keeps its value if the test is repeated in one process.
    static int calls;
    calls = 0;
    screentimers = [](int mode) { return mode == 1 && ++calls == 2; };
    TraceScreen s;
    s.r.timers = 1;
    runscreen(s);
    EXPECT_TRUE(s.interrupted);
    EXPECT_EQ(s.steps, 1);
    EXPECT_EQ(calls, 2);
}

TEST_F(ScreenTest, TitleScreenShowsTheBackdropFadesInOnItsSecondFrameAndEndsOnAKey)
{
    struct Case {
        int key;
        bool started;
    } cases[] = {{scancode::enter, true}, {30 /* a */, true}, {scancode::esc, false}};
    for (const Case& c : cases) {
        // No key is held in frames 0 to 2, then the case's key from frame 3 on, so the fourth
        // runframe is the one that must return false.
        replay("0\n3 " + keyname(c.key) + "\n");
        fadeout(0, 0, 0);
        TitleScreen t;
        startscreen(t);
        // Colour 7 on page 3 against the zeroed pages 0 and 1 lets the checks tell the backdrop
        // from an old page.
        rectangle(0, 0, 320, 200, 7, 3);   // the backdrop
        clearpage(0);
        clearpage(1);
        ASSERT_TRUE(runframe(t));
        EXPECT_FALSE(fadedin);
        EXPECT_EQ(vpage(vispage)[0], 0) << "the first frame shows the page from before";
        ASSERT_TRUE(runframe(t));
        EXPECT_TRUE(fadedin);
        EXPECT_EQ(vpage(vispage), vpage(3));
        ASSERT_TRUE(runframe(t)) << "no key: the title stays";
        EXPECT_FALSE(runframe(t));
        EXPECT_EQ(t.started, c.started) << c.key;
    }
}

TEST_F(ScreenTest, TypingANameCountsAsPlayTime)
{
    replay("0\n");
    partyslots[0] = 1;
    heronames[0] = "Ada";
    for (int w = 51; w <= 54; ++w) gen[w] = 0;
    NamingScreen n(0, 8, "Name the Hero");
    startscreen(n);
    // 40 frames of 55 ms on the virtual clock: at least one whole second.
    for (int f = 0; f < 40; ++f) ASSERT_TRUE(runframe(n));
    EXPECT_GE(gen[54], 1);
    EXPECT_EQ(heronames[0], "Ada");
}

TEST(CursorList, MovesUnderEachScreensRules)
{
    // With three columns, down from 6 aims at 9: without wrap it stops at the last entry, 7; with
    // wrap it becomes 9 - 8 = 1. With three rows, moving to entry 3 puts the top at 3 - 3 + 1 = 1.
    CursorRules plain{.count = 5};
    CursorRules wrapped{.count = 5, .wrap = true};
    CursorRules grid{.count = 8, .columns = 3};
    CursorRules gridwrap{.count = 8, .columns = 3, .wrap = true};
    CursorRules across{.count = 5, .leftright = true};
    CursorRules paged{.count = 10, .rows = 3};
    struct Case {
        const char* what;
        CursorRules rules;
        int start, control, cursor, top;
        CursorEvent event;
    } cases[] = {
        {"clamp at the top", plain, 0, control::up, 0, 0, CursorEvent::none},
        {"clamp at the bottom", plain, 4, control::down, 4, 0, CursorEvent::none},
        {"down one", plain, 1, control::down, 2, 0, CursorEvent::moved},
        {"wrap over the top", wrapped, 0, control::up, 4, 0, CursorEvent::moved},
        {"wrap past the bottom", wrapped, 4, control::down, 0, 0, CursorEvent::moved},
        {"one column ignores left/right", plain, 2, control::right, 2, 0, CursorEvent::none},
        {"left/right when asked", across, 2, control::right, 3, 0, CursorEvent::moved},
        {"grid: down a row", grid, 1, control::down, 4, 0, CursorEvent::moved},
        {"grid: right one", grid, 2, control::right, 3, 0, CursorEvent::moved},
        {"grid: down stops at the last", grid, 6, control::down, 7, 0, CursorEvent::moved},
        {"grid: wrap down", gridwrap, 6, control::down, 1, 0, CursorEvent::moved},
        {"view follows down", paged, 2, control::down, 3, 1, CursorEvent::moved},
        {"view follows up", paged, 9, control::up, 8, 7, CursorEvent::moved},
        {"accept keeps the cursor", plain, 3, control::use, 3, 0, CursorEvent::accept},
        {"cancel", plain, 3, control::menu, 3, 0, CursorEvent::cancel},
        {"empty list", CursorRules{}, 0, control::down, 0, 0, CursorEvent::none},
    };
    for (const Case& c : cases) {
        CursorList l{c.rules};
        l.place(c.start);
        ctrl.fill(0);
        ctrl[static_cast<size_t>(c.control)] = 2;
        EXPECT_EQ(l.update(), c.event) << c.what;
        EXPECT_EQ(l.cursor, c.cursor) << c.what;
        EXPECT_EQ(l.top, c.top) << c.what;
    }
    ctrl.fill(0);
}

TEST_F(ScreenTest, CursorListPagesStopAtTheEndsAndMovesPlayTheCursorSounds)
{
    CursorList l{{.count = 10, .rows = 3, .pagekeys = true, .sounds = true}};
    replay("0 pagedown\n1\n2 pagedown\n3\n4 pagedown\n5\n6 pageup\n7\n");
    // A frame with the key (the list updates), then a frame without it.
    auto frame = [&] {
        setkeys();
        ctrl.fill(0);
        CursorEvent e = l.update();
        endframe();
        setkeys();
        endframe();
        return e;
    };
    EXPECT_EQ(frame(), CursorEvent::moved);
    EXPECT_EQ(l.cursor, 3);
    EXPECT_EQ(l.top, 1);
    // From 8 a page down would reach 11, so it stops at 9 and still counts as a move. The next
    // page down starts at 9 and changes nothing, hence none.
    l.place(8);
    EXPECT_EQ(frame(), CursorEvent::moved);
    EXPECT_EQ(l.cursor, 9);
    EXPECT_EQ(frame(), CursorEvent::none);
    EXPECT_EQ(frame(), CursorEvent::moved);
    EXPECT_EQ(l.cursor, 6);
    EXPECT_TRUE(l.shown(6) && l.shown(8) && !l.shown(9));

    // gen 175 cursor, 173 accept, 174 cancel: each names its effect + 1.
    for (int n : {1, 2, 3}) dir.write("sfx" + std::to_string(n) + ".wav", "RIFF");
    gen.resize(GenData::maxwords);
    gen[genword::sfxcursor] = 2;
    gen[genword::sfxaccept] = 3;
    gen[genword::sfxcancel] = 4;
    setupaudio();
    // Drops the calls made so far, so that only sounds from the three updates below are compared.
    platform::nullmixercalls().clear();
    for (int c : {control::down, control::use, control::menu}) {
        ctrl.fill(0);
        ctrl[static_cast<size_t>(c)] = 2;
        l.update();
    }
    std::string played;
    // Keeps only the calls that load a sound and cuts off the directory, which differs from run to
    // run. Word values 2, 3 and 4 must give sfx1, sfx2 and sfx3.
    for (const std::string& call : platform::nullmixercalls())
        if (call.rfind("loadchunk ", 0) == 0) played += call.substr(call.find("sfx")) + " ";
    EXPECT_EQ(played, "sfx1.wav sfx2.wav sfx3.wav ");
    closeaudio();
    ctrl.fill(0);
}

TEST(YesNoQuestion, AnswersOnUseAndTakesCancelAsNo)
{
    struct Case {
        const char* what;
        std::vector<int> controls;   // one a frame
        int answer;
    } cases[] = {
        {"yes at once", {control::use}, 1},
        {"down to no", {control::down, control::use}, 0},
        {"up stops at yes", {control::up, control::up, control::use}, 1},
        {"down and back up", {control::down, control::up, control::use}, 1},
        {"cancel", {control::down, control::up, control::menu}, 0},
        {"no answer yet", {control::down, control::down}, -1},
    };
    for (const Case& c : cases) {
        YesNoQuestion q;
        bool answered = false;
        for (int control : c.controls) {
            ctrl.fill(0);
            ctrl[static_cast<size_t>(control)] = 2;
            // Keeps the result of the last update only; it must be true exactly when answer has
            // left -1.
            answered = q.update();
        }
        EXPECT_EQ(q.answer, c.answer) << c.what;
        EXPECT_EQ(answered, c.answer >= 0) << c.what;
    }
    ctrl.fill(0);
}
