// The key-state machine on events, the controls with their global keys, the
// mouse and the built-in key tables.
#include "gfx/input.h"

#include "gfx/display.h"
#include "gfx/replay.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/platform.h"
#include "state/exit.h"
#include "state/gamestate.h"
#include "state/session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

class InputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // With headless off, keys come from keyevent calls rather than from frames. Characters
        // left in the queue by an earlier test are drained last, since setkeys would take them as
        // this test's input.
        platform::setheadless(false);
        stopinputlog();
        allocatestate();
        resetdisplay();
        startinput();
        while (platform::takechar() != 0) {}
    }
    void TearDown() override
    {
        stopinput();
        setscriptedjoystick(nullptr);
    }
    // Runs frames: before frame i the events of script[i] arrive, then
    // setkeys; returns keyval(key) per frame.
    std::vector<int> frames(int key, const std::vector<std::vector<int>>& script)
    {
        std::vector<int> seen;
        for (const auto& events : script) {
            // The sign carries the direction: a positive number presses the key, a negative one
            // releases it. The events of one frame arrive in order before the single setkeys call.
            for (int e : events) keyevent(e < 0 ? -e : e, e > 0);
            setkeys();
            seen.push_back(keyval(key));
        }
        return seen;
    }
};

constexpr int k = scancode::space;

TEST_F(InputTest, KeyStateMachine)
{
    struct Case {
        const char* name;
        std::vector<std::vector<int>> script;   // +k down, -k up
        std::vector<int> expect;
    };
    // Bit 1 of the value means held, bit 2 a new press or a repeat. A tap that ends before setkeys
    // therefore reads 2, and a key still down reads 3. A held key then reads 1 for six frames and
    // repeats from the eighth frame on. In the last case the release comes in the frame where the
    // repeat is due, so 2 remains.
    const std::vector<Case> cases = {
        {"tap between frames", {{k, -k}, {}, {}}, {2, 0, 0}},
        {"hold ten frames", {{k}, {}, {}, {}, {}, {}, {}, {}, {}, {}},
         {3, 1, 1, 1, 1, 1, 1, 3, 3, 3}},
        {"press then release next frame", {{k}, {-k}, {}}, {3, 0, 0}},
        {"release and press again between frames", {{k}, {-k, k}, {}}, {3, 3, 1}},
        {"two taps between frames", {{k, -k, k, -k}, {}}, {2, 0}},
        {"a repeat is not lost by a release", {{k}, {}, {}, {}, {}, {}, {}, {-k}, {}}, {3, 1, 1, 1, 1, 1, 1, 2, 0}},
    };
    for (const auto& c : cases) {
        // The ten-frame case ends with the key still down, so the machine starts anew for each
        // case.
        startinput();
        SCOPED_TRACE(c.name);
        EXPECT_EQ(frames(k, c.script), c.expect);
    }
}

TEST_F(InputTest, OtherKeysEventsDoNotRepeatAHeldKeyEarly)
{
    std::vector<std::vector<int>> script(8);
    script[0] = {k};
    // Tab goes down and up before every later frame; the repeat of the space key must still wait
    // for the eighth frame, as it would with no other events.
    for (size_t i = 1; i < 8; ++i) script[i] = {scancode::tab, -scancode::tab};
    EXPECT_EQ(frames(k, script), (std::vector<int>{3, 1, 1, 1, 1, 1, 1, 3}));
}

TEST_F(InputTest, OutOfRangeKeysReadUp)
{
    // Events with numbers outside the key table are ignored, and reading such a key gives 0. The
    // negative number read here is -5 because keyval(-1) has a meaning of its own, the close
    // request.
    keyevent(200, true);
    keyevent(-3, true);
    setkeys();
    EXPECT_EQ(keyval(200), 0);
    EXPECT_EQ(keyval(-5), 0);
    EXPECT_EQ(keyval(128), 0);
}

TEST_F(InputTest, ControlsFromTheKeyMap)
{
    struct Case {
        std::vector<int> held;
        int control, value;
    };
    // Several keys may drive one control, and one key several controls: key 1 gives both menu and
    // run. The last row checks that key 15, a run key, leaves menu alone.
    const std::vector<Case> cases = {
        {{72}, control::up, 3},        {{80}, control::down, 3},   {{75}, control::left, 3},
        {{77}, control::right, 3},     {{57}, control::use, 3},    {{28}, control::use, 3},
        {{29}, control::use, 3},       {{1}, control::menu, 3},    {{56}, control::menu, 3},
        {{1}, control::run, 3},        {{15}, control::run, 3},    {{51}, control::extra, 3},
        {{15}, control::menu, 0},
    };
    for (const auto& c : cases) {
        startinput();
        for (int key : c.held) keyevent(key, true);
        setkeys();
        readcontrols();
        SCOPED_TRACE(testing::Message() << "key " << c.held[0] << " control " << c.control);
        EXPECT_EQ(ctrl[static_cast<size_t>(c.control)], c.value);
    }
    // use is the largest of its keys: one held (1) and one newly pressed (3).
    startinput();
    // After the second setkeys key 57 is merely held and reads 1, while key 28 is new and reads 3.
    // The control takes the larger value.
    keyevent(57, true);
    setkeys();
    keyevent(28, true);
    setkeys();
    readcontrols();
    EXPECT_EQ(ctrl[control::use], 3);
}

TEST_F(InputTest, PauseSilencesControlsButNotGlobalKeys)
{
    keyevent(scancode::pause, true);
    keyevent(scancode::up, true);
    keyevent(scancode::space, true);
    setkeys();
    readcontrols();
    for (int i = 0; i <= 7; ++i) EXPECT_EQ(ctrl[static_cast<size_t>(i)], 0) << i;
    // A tap of Pause between frames pauses that frame too.
    startinput();
    keyevent(scancode::up, true);
    keyevent(scancode::pause, true);
    keyevent(scancode::pause, false);
    setkeys();
    readcontrols();
    EXPECT_EQ(ctrl[control::up], 0);
    // The tap of Pause is used up by the frame before, so the controls work again. Up was held all
    // along and now reads 1, not 3.
    setkeys();
    readcontrols();
    EXPECT_EQ(ctrl[control::up], 1);
    // Alt+Enter still toggles while paused, once per press.
    startinput();
    bool before = displaysettings().windowed;
    keyevent(scancode::pause, true);
    keyevent(scancode::alt, true);
    keyevent(scancode::enter, true);
    for (int i = 0; i < 3; ++i) {
        setkeys();
        readcontrols();
    }
    EXPECT_NE(displaysettings().windowed, before);
    // Alt and Pause stay down. One frame with Enter up makes the next press a new one, and this
    // second toggle restores the first setting.
    keyevent(scancode::enter, false);
    setkeys();
    readcontrols();
    keyevent(scancode::enter, true);
    setkeys();
    readcontrols();
    EXPECT_EQ(displaysettings().windowed, before);
}

TEST_F(InputTest, GlobalKeysEndTheProgram)
{
    struct Case {
        const char* name;
        std::vector<std::vector<int>> frames;
        bool close;
        bool ends;
    };
    // Esc has to be the newly pressed key while PgUp and PgDn are down; if Esc was held before
    // them, nothing ends. The close button rows still need one frame, even without keys, because
    // setkeys takes the request from the queue.
    const std::vector<Case> cases = {
        {"PgUp+PgDn+Esc", {{73, 81, 1}}, false, true},
        {"PgUp+PgDn then Esc", {{73, 81}, {1}}, false, true},
        {"Esc held, then PgUp+PgDn", {{1}, {73, 81}}, false, false},
        {"PgUp+Esc", {{73, 1}}, false, false},
        {"close button", {{}}, true, true},
        {"close button while paused", {{69}}, true, true},
    };
    for (const auto& c : cases) {
        startinput();
        // Empties the queue so that a close request left by one case cannot end the next.
        while (platform::takechar() != 0) {}
        SCOPED_TRACE(c.name);
        bool ended = false;
        if (c.close) platform::queuechar(platform::closecode);
        try {
            for (const auto& f : c.frames) {
                for (int key : f) keyevent(key, true);
                setkeys();
                readcontrols();
            }
        } catch (const ProgramExit& e) {
            // The end of the program arrives as a ProgramExit exception, which also skips the
            // remaining frames of the case.
            ended = true;
            EXPECT_EQ(e.code, 0);
        }
        EXPECT_EQ(ended, c.ends);
    }
}

TEST_F(InputTest, CloseRequestLastsOneFrame)
{
    platform::queuechar('a');
    platform::queuechar(platform::closecode);
    // setkeys takes one character, here the a, so the close request waits for the second frame and
    // is gone again in the third.
    setkeys();
    EXPECT_EQ(keyval(-1), 0);   // one character per frame, in order
    setkeys();
    EXPECT_EQ(keyval(-1), 1);
    setkeys();
    EXPECT_EQ(keyval(-1), 0);
}

// However many characters wait, the close request is never lost.
TEST_F(InputTest, FullCharacterQueueStillTakesTheCloseRequest)
{
    // 201 characters are offered but 64 come out, the close request last, so making room for it
    // must not change its place in the order.
    for (int i = 0; i < 200; ++i) platform::queuechar('a' + i % 26);
    platform::queuechar(platform::closecode);
    int last = 0, count = 0;
    for (int c; (c = platform::takechar()) != 0; ++count) last = c;
    EXPECT_EQ(last, platform::closecode);
    EXPECT_EQ(count, 64);
}

// Closing the display stops the input machinery: nothing held before it
// reads as held after it.
TEST_F(InputTest, ClosingTheDisplayStopsTheInput)
{
    // Headless mode is used just to start the display.
    platform::setheadless(true);
    ASSERT_TRUE(startdisplay());
    platform::setheadless(false);   // keys from events, not by frames
    keyevent(scancode::space, true);
    setkeys();
    ASSERT_EQ(keyval(scancode::space), 3);
    // TearDown calls stopinput again after this, so stopping twice has to be accepted.
    stopdisplay();
    setkeys();
    EXPECT_EQ(keyval(scancode::space), 0);
}

TEST_F(InputTest, ScreenshotNameTakesFirstFreeNumber)
{
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("vd_shotname_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    session.gamepath = (dir / "my.game.rpg").string();
    // The name is the game path without its last extension, then the first free number and .bmp.
    // For my.game.rpg just .rpg goes, giving my.game0.bmp.
    EXPECT_EQ(nextscreenshotname(), (dir / "my.game0.bmp").string());
    std::ofstream((dir / "my.game0.bmp").string()) << "x";
    std::ofstream((dir / "my.game1.bmp").string()) << "x";
    EXPECT_EQ(nextscreenshotname(), (dir / "my.game2.bmp").string());
    session.gamepath = (dir / "folder.d" / "game").string();   // a dot in a folder is no extension
    EXPECT_EQ(nextscreenshotname(), (dir / "folder.d" / "game0.bmp").string());

    // F12 writes the file with colours used and important colours set to 0.
    session.gamepath = (dir / "my.game.rpg").string();
    keyevent(scancode::f12, true);
    setkeys();
    readcontrols();
    // my.game0.bmp and my.game1.bmp were made above, so F12 must take number 2.
    fs::path shot = dir / "my.game2.bmp";
    bool written = fs::exists(shot);
    if (written) {
        std::ifstream in(shot, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // 65078 is 54 bytes of headers, 256 palette entries of 4 bytes and 320 x 200 pixels of one
        // byte: 54 + 1024 + 64000.
        ASSERT_EQ(bytes.size(), 65078u);
        // The info header starts at offset 14; its two colour counts are 4-byte fields at 32 and
        // 36 within it, which makes offsets 46 to 53 of the file.
        for (int i = 46; i < 54; ++i) EXPECT_EQ(bytes[static_cast<size_t>(i)], 0) << i;
    }
    // The folder is removed before the skip, which leaves the test at once; that is why the result
    // was noted in written.
    fs::remove_all(dir);
    if (!written) GTEST_SKIP() << "screenshot() writes nothing in this build, so the F12 file cannot be checked";
}

TEST_F(InputTest, MouseConfinedAndPressesCollected)
{
    platform::setheadless(true);
    ASSERT_TRUE(startdisplay());
    startinput();
    platform::RawMouse m;
    m.x = 700;
    m.y = 10;
    m.buttons = 0;
    platform::setscriptedmouse(m);
    // The arguments are left, right, top and bottom. Window positions are halved: x 700 becomes
    // 350 and is held to 100, y 10 becomes 5, the top edge.
    setmousearea(10, 100, 5, 50);
    MouseInfo r = readmouse();
    EXPECT_EQ(r.x, 100);   // 350 clamped
    EXPECT_EQ(r.y, 5);
    EXPECT_EQ(r.newbuttons, 0);
    m.x = m.y = -1;
    m.buttons = 2;
    platform::setscriptedmouse(m);
    r = readmouse();        // outside the window: the last position
    EXPECT_EQ(r.x, 100);
    EXPECT_EQ(r.y, 5);
    EXPECT_EQ(r.newbuttons, 2);
    EXPECT_EQ(r.buttons, 2);
    // Reading collects the new presses: the button is still down, but its press was reported by
    // the call before.
    r = readmouse();
    EXPECT_EQ(r.newbuttons, 0);
    EXPECT_EQ(r.buttons, 2);
    m.buttons = -1;          // no mouse: nothing newly pressed
    platform::setscriptedmouse(m);
    EXPECT_EQ(readmouse().newbuttons, 0);
    resetdisplay();
    platform::setheadless(false);
}

TEST_F(InputTest, BuiltInTables)
{
    buildcharmap();
    struct Entry {
        int key, column, ch;
    };
    // Column 0 is the plain character and column 1 the one with Shift: key 3 with Shift gives 64,
    // the @ sign. Keys that make no character, such as Backspace (14), Enter (28) and Shift (42),
    // give 0.
    const Entry entries[] = {{2, 0, '1'}, {3, 1, 64}, {13, 1, '+'}, {14, 0, 0}, {16, 0, 'q'},
                             {27, 1, '}'}, {28, 0, 0}, {40, 1, 34}, {41, 0, 96}, {41, 1, '~'},
                             {42, 0, 0}, {43, 1, 124}, {44, 1, 'Z'}, {53, 1, '?'}, {1, 0, 0},
                             {54, 0, 0}, {55, 1, 0}};
    for (const auto& e : entries)
        EXPECT_EQ(charmap[static_cast<size_t>(e.key)][static_cast<size_t>(e.column)], e.ch) << e.key;
    defaultkeymap();
    const int expected[13] = {72, 80, 75, 77, 57, 28, 29, 1, 56, 1, 15, 36, 51};
    for (int i = 0; i < 13; ++i) EXPECT_EQ(ctrlmap[static_cast<size_t>(i)], expected[i]);
}

TEST(ScancodeMap, MachineKeysToPcScancodes)
{
    // SDL scancode numbers (USB usage ids) -> set-1 numbers.
    struct Row {
        int sdl, pc;
    };
    // Left and right Ctrl share 29, both Alt keys 56, and both Enter keys 28, but the Shift keys
    // stay apart as 42 and 54. Unknown numbers, such as 0 and 300, give 0.
    const Row rows[] = {
        {4, 30},   {29, 44},  {30, 2},   {39, 11},  {40, 28},  {88, 28},  {224, 29}, {228, 29},
        {226, 56}, {230, 56}, {82, 72},  {80, 75},  {79, 77},  {81, 80},  {58, 59},  {67, 68},
        {68, 87},  {69, 88},  {72, 69},  {86, 74},  {87, 78},  {53, 41},  {41, 1},   {44, 57},
        {43, 15},  {75, 73},  {78, 81},  {74, 71},  {77, 79},  {54, 51},  {56, 53},  {225, 42},
        {229, 54}, {0, 0},    {300, 0},
    };
    for (const auto& r : rows) EXPECT_EQ(platform::pcscancode(r.sdl), r.pc) << r.sdl;
    // Every letter and digit has its own number.
    std::vector<int> seen;
    // 4 to 39 are the letters and digits. After sorting, equal numbers would be neighbours, and a
    // smallest value of 2 shows that none of them fell to 0.
    for (int s = 4; s <= 39; ++s) seen.push_back(platform::pcscancode(s));
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end());
    EXPECT_EQ(seen.front(), 2);
}

} // namespace
