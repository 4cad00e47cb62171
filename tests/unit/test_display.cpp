// The display settings and their derived window sizes, the command line, and
// the headless display's mouse mapping and palette handling.
#include "gfx/display.h"
#include "gfx/replay.h"
#include "platform/display.h"
#include "platform/platform.h"

#include <gtest/gtest.h>

namespace {

// Runs each test on the headless display, starting from the default settings. Those settings live
// outside the fixture object, so they are reset both before and after; otherwise a zoom or a
// started display from one test would carry over into the next.
class DisplayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Headless mode goes on before the first display call and off after the last one, so the
        // resets and starts in between all happen while it is on.
        platform::setheadless(true);
        resetdisplay();
    }
    void TearDown() override
    {
        resetdisplay();
        stopinputlog();
        platform::setheadless(false);
    }
};

// Holds a command line and the full settings expected from it, so a case with a refused option
// also shows that the other fields kept their defaults.
struct CmdCase {
    std::vector<std::string> args;
    bool windowed;
    int zoom, depth, width, height, offset;
    // The words left once options and their values are taken out, in the order given.
    std::vector<std::string> plain;
};

TEST_F(DisplayTest, CommandLineGivesSettingsAndPlainArguments)
{
    // Zoom 5, depth 16 and border 2 are refused and the default stays. A numeric value is consumed
    // even when refused, while a non-number such as x remains as a plain argument; an empty value
    // is swallowed, leaving the 3 after it plain. The size does not depend on option order, as -z
    // 3 -b 1 and its reverse show, but of two mode switches the later wins. Of nine plain words
    // the first eight are kept.
    const std::vector<CmdCase> cases = {
        {{}, true, 2, 8, 640, 400, 0, {}},
        {{"-z", "3", "-b", "1"}, true, 3, 8, 960, 600, 0, {}},
        {{"-b", "1", "-z", "3"}, true, 3, 8, 960, 600, 0, {}},
        {{"-z", "5"}, true, 2, 8, 640, 400, 0, {}},
        {{"-d", "16"}, true, 2, 8, 640, 400, 0, {}},
        {{"-z", "x"}, true, 2, 8, 640, 400, 0, {"x"}},
        {{"/fullscreen", "game.rpg"}, false, 2, 8, 640, 400, 0, {"game.rpg"}},
        {{"-zoom", "1", "-depth", "32"}, true, 1, 32, 320, 240, 10, {}},
        {{"-z", "1", "-d", "24", "-b", "0"}, true, 1, 24, 320, 240, 10, {}},
        {{"-z", "1", "-b", "1"}, true, 1, 8, 320, 220, 10, {}},
        {{"-z", "1"}, true, 1, 8, 320, 200, 0, {}},
        {{"-b", "1"}, true, 2, 8, 640, 440, 20, {}},
        {{"-b", "2"}, true, 2, 8, 640, 400, 0, {}},
        {{"-f", "-w"}, true, 2, 8, 640, 400, 0, {}},
        {{"-windowed", "-fullscreen"}, false, 2, 8, 640, 400, 0, {}},
        {{"-Z", "1"}, true, 2, 8, 640, 400, 0, {}},              // case matters; value dropped too
        {{"-q", "1", "a"}, true, 2, 8, 640, 400, 0, {"a"}},      // unknown word takes its value
        {{"-z", "1x"}, true, 1, 8, 320, 200, 0, {}},             // leading digits
        {{"-z", "99999999999999999999"}, true, 2, 8, 640, 400, 0, {}},
        {{"-z"}, true, 2, 8, 640, 400, 0, {}},
        {{"-z", "", "3"}, true, 2, 8, 640, 400, 0, {"3"}},
        {{"/z", "3", "/b", "1"}, true, 3, 8, 960, 600, 0, {}},
        // On Linux "/" starts a path unless the rest is exactly an option word.
        {{"/home/me/game.rpg"}, true, 2, 8, 640, 400, 0, {"/home/me/game.rpg"}},
        {{"/w", "/zoomy", "1"}, true, 2, 8, 640, 400, 0, {"/zoomy", "1"}},
        {{"/f/game.rpg"}, true, 2, 8, 640, 400, 0, {"/f/game.rpg"}},
        {{"a", "b", "c", "d", "e", "f", "g", "h", "i"}, true, 2, 8, 640, 400, 0, {"a", "b", "c", "d", "e", "f", "g", "h"}},
    };
    for (const auto& c : cases) {
        // The expected values start from the defaults, so a zoom left by the case before would
        // spoil the cases that give none.
        resetdisplay();
        parsecommandline(c.args);
        std::string where;
        // The quotes keep an empty argument visible in a failure message.
        for (const auto& a : c.args) where += "'" + a + "' ";
        SCOPED_TRACE(where);
        const DisplaySettings& s = displaysettings();
        EXPECT_EQ(s.windowed, c.windowed);
        EXPECT_EQ(s.zoom, c.zoom);
        EXPECT_EQ(s.depth, c.depth);
        EXPECT_EQ(s.width, c.width);
        EXPECT_EQ(s.height, c.height);
        EXPECT_EQ(s.offset, c.offset);
        // Stops on a wrong count, because the loop below pairs the two lists by index.
        ASSERT_EQ(argumentcount(), static_cast<int>(c.plain.size()));
        // Plain arguments count from 1, so c.plain[0] is argument(1). An index outside the range,
        // 0 included, gives an empty string.
        for (size_t i = 0; i < c.plain.size(); ++i) EXPECT_EQ(argument(static_cast<int>(i) + 1), c.plain[i]);
        EXPECT_EQ(argument(argumentcount() + 1), "");
        EXPECT_EQ(argument(0), "");
    }
}

TEST_F(DisplayTest, WindowSizeTable)
{
    struct Row {
        int zoom, depth, border, width, height, offset;
    };
    // At zoom 2 a border adds 20 rows above and below at the depths listed: 400 + 2 * 20 = 440. At
    // zoom 1, depth 24 or 32 gives 240 rows and offset 10 whether or not a border is asked for. At
    // zoom 3 the border changes nothing.
    const Row rows[] = {
        {1, 8, 0, 320, 200, 0},  {1, 8, 1, 320, 220, 10},  {1, 24, 0, 320, 240, 10}, {1, 32, 1, 320, 240, 10},
        {2, 8, 0, 640, 400, 0},  {2, 32, 0, 640, 400, 0},  {2, 8, 1, 640, 440, 20},  {2, 24, 1, 640, 440, 20},
        {3, 8, 0, 960, 600, 0},  {3, 8, 1, 960, 600, 0},   {3, 32, 1, 960, 600, 0},
    };
    for (const auto& r : rows) {
        resetdisplay();
        // The options arrive one at a time, so the final size must take account of all three, not
        // just of the last one set.
        setdisplayoption("zoom", r.zoom);
        setdisplayoption("depth", r.depth);
        setdisplayoption("border", r.border);
        SCOPED_TRACE(testing::Message() << r.zoom << "/" << r.depth << "/" << r.border);
        EXPECT_EQ(displaysettings().width, r.width);
        EXPECT_EQ(displaysettings().height, r.height);
        EXPECT_EQ(displaysettings().offset, r.offset);
    }
}

// Zoom, depth and border reach the display that opens, and the pointer
// starts in its top-left corner.
TEST_F(DisplayTest, DisplayOpensWithTheSettingsAndThePointerTopLeft)
{
    for (int zoom : {1, 2, 3}) {
        for (int depth : {8, 24, 32}) {
            // A started display no longer takes size options, so each pair of zoom and depth needs
            // a reset first.
            resetdisplay();
            parsecommandline({"-z", std::to_string(zoom), "-d", std::to_string(depth), "-b", "1"});
            platform::RawMouse m;
            // Puts the pointer well away from the corner, so that finding it at 0, 0 afterwards
            // shows that startdisplay moved it.
            m.x = 200;
            m.y = 100;
            platform::setscriptedmouse(m);
            ASSERT_TRUE(startdisplay());
            const platform::WindowShape& s = platform::openedshape();
            SCOPED_TRACE(testing::Message() << "zoom " << zoom << " depth " << depth);
            EXPECT_EQ(s.depth, depth);
            EXPECT_EQ(s.zoom, zoom);
            EXPECT_EQ(s.width, displaysettings().width);
            EXPECT_EQ(s.height, displaysettings().height);
            EXPECT_EQ(s.offset, displaysettings().offset);
            EXPECT_EQ(platform::rawmouse().x, 0);
            EXPECT_EQ(platform::rawmouse().y, 0);
        }
    }
}

TEST_F(DisplayTest, SettingsFixedOnceStarted)
{
    setdisplayoption("zoom", 3);
    ASSERT_TRUE(startdisplay());
    EXPECT_TRUE(displaysettings().started);
    // Size options set after the start are ignored without an error, so zoom stays 3 and the width
    // 960.
    setdisplayoption("zoom", 1);
    setdisplayoption("border", 1);
    EXPECT_EQ(displaysettings().zoom, 3);
    EXPECT_EQ(displaysettings().width, 960);
    setwindowed(false);   // the mode may still change
    EXPECT_FALSE(displaysettings().windowed);
    togglewindowed();
    EXPECT_TRUE(displaysettings().windowed);
}

TEST_F(DisplayTest, MouseMapsToPagePixelsAndBack)
{
    // With the default zoom of 2, the border puts the picture 20 rows down. So x 101 gives 101 / 2
    // = 50 and y 61 gives (61 - 20) / 2 = 20, with remainders dropped. Going back, row 20 becomes
    // 20 * 2 + 20 = 60.
    setdisplayoption("border", 1);
    ASSERT_TRUE(startdisplay());
    platform::RawMouse m;
    m.x = 101;
    m.y = 61;
    m.buttons = 1;
    m.wheel = 3;
    platform::setscriptedmouse(m);
    MouseReading r = readmousestate();
    EXPECT_EQ(r.x, 50);
    EXPECT_EQ(r.y, 20);
    EXPECT_EQ(r.buttons, 1);
    EXPECT_EQ(r.wheel, 3);
    movemouse(50, 20);
    EXPECT_EQ(platform::rawmouse().x, 100);
    EXPECT_EQ(platform::rawmouse().y, 60);
    // Inside the border above the picture the row is negative, never row 0.
    m.y = 19;
    // In C++ integer division (19 - 20) / 2 is 0, which would read as the top picture row, so the
    // mapping cannot simply divide.
    platform::setscriptedmouse(m);
    EXPECT_LT(readmousestate().y, 0);
    // A raw position of -1, -1 comes through unchanged; taking y through the offset and zoom would
    // give about -10 instead.
    m.x = m.y = -1;
    platform::setscriptedmouse(m);
    r = readmousestate();
    EXPECT_EQ(r.x, -1);
    EXPECT_EQ(r.y, -1);
}

TEST_F(DisplayTest, PaletteUploadRebuildsTableAndShowsLastPageAgain)
{
    ASSERT_TRUE(startdisplay());
    std::vector<uint8_t> page(64000, 7);
    page[1] = 200;
    presentpage(page.data());
    std::array<Rgb, 256> pal{};
    pal[7] = {0x12, 0x34, 0x56};
    // Red 255, green 0 and blue 1 must pack to 0xFF0001, which a swapped or shifted channel would
    // not give.
    pal[200] = {255, 0, 1};
    uploadpalette(pal);
    EXPECT_EQ(colourtable()[7], 0x123456u);
    EXPECT_EQ(colourtable()[200], 0xFF0001u);
    // No presentpage call follows the upload, so the new colours checked below can be there only
    // if uploadpalette showed the remembered page again.
    EXPECT_EQ(platform::lastpage(), page);
    EXPECT_EQ(platform::lastcolours()[7], 0xFF123456u);   // shown opaque
    EXPECT_EQ(platform::lastcolours()[200], 0xFFFF0001u);
}

TEST_F(DisplayTest, NothingIsPresentedBeforeTheDisplayStarts)
{
    std::vector<uint8_t> page(64000, 1);
    // Without startdisplay the page is dropped quietly: the call returns and no picture exists.
    presentpage(page.data());
    EXPECT_FALSE(platform::haspicture());
}

} // namespace
