// The joystick: its share of the controls against a scripted stick,
// "joyset.ini" reading and writing, and the calibration screen.
#include "gfx/input.h"
#include "ui/calibration.h"

#include "gfx/display.h"
#include "gfx/replay.h"
#include "gfx/video.h"
#include "platform/platform.h"
#include "state/gamestate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

namespace {

// The device the tests control: they set the reading, and each poll of joystick 0 hands it out and
// counts itself, so a test can tell whether the stick was polled at all.
struct Stick {
    // Holds both axes, then both buttons; a button is 0 while pressed and -1 while released.
    JoystickReading now;
    int reads = 0;
};

class JoystickTest : public ::testing::Test {
protected:
    Stick stick;
    void SetUp() override
    {
        platform::setheadless(false);
        stopinputlog();
        allocatestate();
        resetdisplay();
        // Installed before startinput, so the stick already answers when input starts. Any number
        // but 0 returns false, which leaves the second joystick absent.
        setscriptedjoystick([this](int n, JoystickReading& out) {
            if (n != 0) return false;
            ++stick.reads;
            out = stick.now;
            return true;
        });
        startinput();
        gen[genword::joyconfigured] = 1;
        joycal[joyfield::upthresh] = -50;
        joycal[joyfield::downthresh] = 50;
        joycal[joyfield::leftthresh] = -50;
        joycal[joyfield::rightthresh] = 50;
    }
    void TearDown() override
    {
        // The callback holds a pointer to this fixture, so it has to go before the fixture is
        // destroyed.
        setscriptedjoystick(nullptr);
        setjoysetdir("");
        stopinput();
    }
    // Plays the given number of frames, each a setkeys followed by a readcontrols, and returns the
    // value one control had after each frame.
    std::vector<int> run(int control, int frames)
    {
        std::vector<int> out;
        for (int i = 0; i < frames; ++i) {
            setkeys();
            readcontrols();
            out.push_back(ctrl[static_cast<size_t>(control)]);
        }
        return out;
    }
};

TEST_F(JoystickTest, HeldDirectionsRepeatOnTheirOwnRhythm)
{
    struct Case {
        int x, y, control;
        std::vector<int> expect;
    };
    // Up gives 3, 2, 1, 2 while the other directions give 3, 1, 2, 1, so after the first frame
    // they are one step apart. The length of each expected list also sets how many frames are
    // played.
    const Case cases[] = {
        {0, -100, control::up, {3, 2, 1, 2, 1, 2}},
        {0, 100, control::down, {3, 1, 2, 1, 2, 1}},
        {-100, 0, control::left, {3, 1, 2, 1, 2, 1}},
        {100, 0, control::right, {3, 1, 2, 1, 2, 1}},
        {0, 0, control::up, {0, 0, 0}},
        {0, -50, control::up, {0, 0}},   // at the threshold is not past it
    };
    for (const auto& c : cases) {
        // Each row must see the rhythm from its first frame, so input is started afresh. The
        // calibration is set after the start, so that the values below are the ones in force.
        startinput();
        gen[genword::joyconfigured] = 1;
        joycal[joyfield::upthresh] = -50;
        joycal[joyfield::downthresh] = 50;
        joycal[joyfield::leftthresh] = -50;
        joycal[joyfield::rightthresh] = 50;
        ctrl.fill(0);
        stick.now = JoystickReading{c.x, c.y, -1, -1};
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(run(c.control, static_cast<int>(c.expect.size())), c.expect);
    }
}

TEST_F(JoystickTest, ButtonsGiveUseAndMenuCycles)
{
    // Use on button 1, held: a use event every third frame.
    stick.now = JoystickReading{0, 0, 0, -1};
    EXPECT_EQ(run(control::use, 7), (std::vector<int>{0, 2, 1, 0, 2, 1, 0}));
    // Menu on button 2, tapped: run 2 for one frame, then menu 2 and menu 1.
    startinput();
    gen[genword::joyconfigured] = 1;
    stick.now = JoystickReading{0, 0, -1, 0};
    std::vector<int> run_, menu;
    for (int i = 0; i < 5; ++i) {
        setkeys();
        readcontrols();
        // Only the first frame sees the press. run answers in the second frame, and menu follows
        // in the third and fourth, after the release.
        stick.now.button2 = -1;
        run_.push_back(ctrl[control::run]);
        menu.push_back(ctrl[control::menu]);
    }
    EXPECT_EQ(run_, (std::vector<int>{0, 2, 0, 0, 0}));
    EXPECT_EQ(menu, (std::vector<int>{0, 0, 2, 1, 0}));
}

TEST_F(JoystickTest, UnconfiguredOrAbsentStickFeedsNothing)
{
    gen[genword::joyconfigured] = 0;
    stick.now = JoystickReading{0, -100, 0, 0};
    EXPECT_EQ(run(control::up, 3), (std::vector<int>{0, 0, 0}));
    EXPECT_GT(stick.reads, 0);   // still read, so its presence stays known
    gen[genword::joyconfigured] = 1;
    joypresent.fill(0);
    int reads = stick.reads;
    EXPECT_EQ(run(control::up, 2), (std::vector<int>{0, 0}));
    // The unchanged count shows that a cleared present flag skips the poll itself, not just its
    // effect on the controls.
    EXPECT_EQ(stick.reads, reads);
    // A stick that stops answering loses its present flag.
    joypresent[0] = 1;
    setscriptedjoystick([](int, JoystickReading&) { return false; });
    EXPECT_EQ(run(control::up, 1), (std::vector<int>{0}));
    EXPECT_EQ(joypresent[0], 0);
}

TEST(JoySet, ParsesLines)
{
    struct Case {
        const char* text;
        int field, value;
    };
    // Button values are limited to 0 and 1 and stored with 2 added: 9 ends up as 3, and -7 as 2.
    // For thresholds, characters that are not digits are skipped, so 1x5 gives 15, and a minus
    // counts only before the first digit, so 4-0 gives 40.
    const Case cases[] = {
        {"USEBUTTON=1", joyfield::usebutton, 3},
        {"usebutton=1", joyfield::usebutton, 3},
        {"usebutton = 1", joyfield::usebutton, 2},   // not followed by "=": no match
        {"USEBUTTON=0", joyfield::usebutton, 2},
        {"USEBUTTON=9", joyfield::usebutton, 3},
        {"USEBUTTON=-7", joyfield::usebutton, 2},
        {"MENUBUTTON=1", joyfield::menubutton, 3},
        {"UPTHRESH=1x5", joyfield::upthresh, 15},
        {"UPTHRESH=-40", joyfield::upthresh, -40},
        {"UPTHRESH=  -40  \r", joyfield::upthresh, -40},
        {"UPTHRESH=4-0", joyfield::upthresh, 40},
        {"UPTHRESH=", joyfield::upthresh, 0},
        {"UPTHRESH=4294967297", joyfield::upthresh, 1},   // wraps at 32 bits
        {"DOWNTHRESH=77", joyfield::downthresh, 77},
        {"LeftThresh=-3", joyfield::leftthresh, -3},
        {"RIGHTTHRESH=12345678901234567890123456789012345", joyfield::rightthresh, 0},
        {"#UPTHRESH=5", joyfield::upthresh, 111},
        {"UPTHRESHOLD=5", joyfield::upthresh, 111},
    };
    for (const auto& c : cases) {
        std::array<int32_t, 15> rec{};
        // These starting values show up unchanged when a line is rejected, which is why such rows
        // expect 2 or 111.
        rec[joyfield::usebutton] = 2;
        rec[joyfield::upthresh] = 111;
        parsejoyset(c.text, rec);
        int32_t expect = c.value;
        // The expected value is chosen by field, not by row, so another row for rightthresh would
        // be compared with this number as well.
        if (c.field == joyfield::rightthresh) {
            // 32 characters are read at most: the digits of the first 32 only.
            uint32_t v = 0;
            // Unsigned arithmetic wraps modulo 2 to the 32nd, where signed overflow would be
            // undefined.
            for (char ch : std::string("12345678901234567890123456789012")) v = v * 10u + static_cast<uint32_t>(ch - '0');
            expect = static_cast<int32_t>(v);
        }
        EXPECT_EQ(rec[static_cast<size_t>(c.field)], expect) << c.text;
    }
    // Only the first 100 lines count.
    std::string many(100, '\n');
    std::array<int32_t, 15> rec{};
    parsejoyset(many + "UPTHRESH=5\n", rec);
    EXPECT_EQ(rec[joyfield::upthresh], 0);
    parsejoyset(std::string(99, '\n') + "UPTHRESH=5\n", rec);
    EXPECT_EQ(rec[joyfield::upthresh], 5);
}

TEST(JoySet, WritesKnownText)
{
    std::array<int32_t, 15> rec{};
    rec[joyfield::upthresh] = -30;
    rec[joyfield::downthresh] = 31;
    rec[joyfield::leftthresh] = -32;
    rec[joyfield::rightthresh] = 33;
    // The buttons are written without the added 2, so 3 becomes USEBUTTON=1 and 2 becomes
    // MENUBUTTON=0.
    rec[joyfield::usebutton] = 3;
    rec[joyfield::menubutton] = 2;
    const std::string text = formatjoyset(rec);
    EXPECT_EQ(text, "#Joystick/gamepad configuration\nUPTHRESH=-30\nDOWNTHRESH=31\nLEFTTHRESH=-32\n"
                    "RIGHTTHRESH=33\nUSEBUTTON=1\nMENUBUTTON=0\n");
    std::array<int32_t, 15> back{};
    parsejoyset(text, back);
    // The whole record can be compared only because the fields that the text does not carry are 0
    // on both sides.
    EXPECT_EQ(back, rec);
}

TEST_F(JoystickTest, LoadSetsTheConfiguredFlag)
{
    namespace fs = std::filesystem;
    // The process id keeps test runs that go on at the same time out of each other's directory.
    fs::path dir = fs::temp_directory_path() / ("vd_joyset_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    setjoysetdir(dir.string());
    gen[genword::joyconfigured] = 0;
    loadjoyset();   // no file: nothing changes
    EXPECT_EQ(gen[genword::joyconfigured], 0);
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // loadjoyset opens the file. Two of the six settings are enough to set the configured flag.
    std::ofstream(dir / "joyset.ini") << "UPTHRESH=-20\nMENUBUTTON=0\n";
    loadjoyset();
    EXPECT_EQ(gen[genword::joyconfigured], 1);
    EXPECT_EQ(joycal[joyfield::upthresh], -20);
    EXPECT_EQ(joycal[joyfield::menubutton], 2);
    fs::remove_all(dir);
}

TEST(JoySetPath, BesideTheExecutableOrInTheConfigDirectory)
{
    setjoysetdir("");
    std::string p = joysetpath();
    // The test binary's directory is writable, so the file goes beside it.
    EXPECT_EQ(p, platform::exedir() + "/joyset.ini");
    struct Case {
        const char *exe, *xdg, *home;
        bool writable;
        const char* dir;
    };
    // A writable program directory comes first, then the xdg directory, then .config under home.
    // The last row shows that an empty program directory is passed over even when it is flagged as
    // writable.
    const Case cases[] = {
        {"/opt/vd", "/x", "/home/u", true, "/opt/vd"},
        {"/usr/bin", "/x/cfg", "/home/u", false, "/x/cfg/veldante"},
        {"/usr/bin", "", "/home/u", false, "/home/u/.config/veldante"},
        {"", "", "/home/u", true, "/home/u/.config/veldante"},
    };
    for (const auto& c : cases) EXPECT_EQ(joysetdirectory(c.exe, c.writable, c.xdg, c.home), c.dir) << c.exe;
}

TEST_F(JoystickTest, CalibrationMeasuresThresholdsAndSaves)
{
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("vd_calib_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    setjoysetdir(dir.string());
    // The screen draws, so it needs the pages; headless keeps SDL out of it.
    platform::setheadless(true);
    initgraphics();
    drawpage = 1;
    vispage = 0;
    gen[genword::joyconfigured] = 0;
    // One reading per frame: the calibration reads joystick 0 once a frame.
    std::vector<JoystickReading> script;
    // Appends the same reading for a number of frames, turning the two flags into the 0 and -1 of
    // a button.
    auto hold = [&](int x, int y, int frames, bool b1, bool b2) {
        for (int i = 0; i < frames; ++i) script.push_back({x, y, b1 ? 0 : -1, b2 ? 0 : -1});
    };
    hold(2, -4, 3, true, false);     // pressed too early: the countdown still runs
    // With the 3 frames above this makes 12 before the centre press. From there on each press
    // lasts one frame and is followed by 2 released ones, so that every step of the calibration
    // sees a new press.
    hold(2, -4, 9, false, false);
    hold(2, -4, 1, true, false);     // centre
    hold(2, -4, 2, false, false);
    hold(0, -100, 1, true, false);   // up
    hold(0, -100, 2, false, false);
    hold(0, 100, 1, true, false);    // down
    hold(0, 100, 2, false, false);
    hold(-100, 0, 1, true, false);   // left
    hold(-100, 0, 2, false, false);
    hold(100, 0, 1, true, false);    // right
    hold(100, 0, 2, false, false);
    hold(0, 0, 1, false, true);      // use on button 2
    hold(0, 0, 20, false, false);
    size_t at = 0;
    setscriptedjoystick([&](int n, JoystickReading& out) {
        if (n != 0) return false;
        // Once the list is used up its last reading repeats, so the index stays in range while at
        // goes on counting polls. That count is what the check for an early exit relies on.
        out = script[std::min(at++, script.size() - 1)];
        return true;
    });
    calibratejoystick();
    EXPECT_EQ(gen[genword::joyconfigured], 1);
    // Each threshold lies 33 percent of the way from the extreme back to the centre, which was
    // measured at (2, -4). Up is -100 + 0.33 * 96 = -68.32, rounded to -68; down is 100 - 0.33 *
    // 104 = 65.68, rounded to 66. Left and right use the x of the centre and give -66 and 68.
    EXPECT_EQ(joycal[joyfield::upthresh], static_cast<int>(std::nearbyint(-100 + 0.33 * (-4 + 100))));
    EXPECT_EQ(joycal[joyfield::downthresh], static_cast<int>(std::nearbyint(100 - 0.33 * (100 + 4))));
    EXPECT_EQ(joycal[joyfield::leftthresh], static_cast<int>(std::nearbyint(-100 + 0.33 * (2 + 100))));
    EXPECT_EQ(joycal[joyfield::rightthresh], static_cast<int>(std::nearbyint(100 - 0.33 * (100 - 2))));
    // Use was pressed on button 2, which is stored as 3, and menu gets the other button, stored as
    // 2.
    EXPECT_EQ(joycal[joyfield::usebutton], 3);
    EXPECT_EQ(joycal[joyfield::menubutton], 2);
    EXPECT_LT(at, script.size());   // it left soon after the use press
    std::ifstream in(dir / "joyset.ini");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, formatjoyset(joycal));
    fs::remove_all(dir);
    // Undoes the graphics setup and the headless mode, which are global and would otherwise reach
    // later tests.
    closegraphics();
    resetdisplay();
    platform::setheadless(false);
}

TEST_F(JoystickTest, CalibrationLeavesOnEscapeWithoutSaving)
{
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("vd_calesc_" + std::to_string(::getpid()));
    setjoysetdir(dir.string());
    gen[genword::joyconfigured] = 0;
    // calibratejoystick returns only when the screen is left, so the key has to be down before the
    // call.
    keyevent(scancode::esc, true);
    calibratejoystick();
    EXPECT_EQ(gen[genword::joyconfigured], 0);
    EXPECT_FALSE(fs::exists(dir / "joyset.ini"));
}

TEST_F(JoystickTest, CtrlJStartsCalibrationOnlyWhenUnconfigured)
{
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("vd_calctl_" + std::to_string(::getpid()));
    setjoysetdir(dir.string());
    gen[genword::joyconfigured] = 0;
    stick.now = JoystickReading{0, 0, -1, -1};
    keyevent(scancode::ctrl, true);
    keyevent(scancode::j, true);
    keyevent(scancode::esc, true);   // so the screen leaves at once
    // Takes the key events into this frame, so that the readcontrols below sees Ctrl and J
    // together.
    setkeys();
    int before = stick.reads;
    readcontrols();
    // An ordinary frame would poll joystick 0 once, so more than one extra read shows that the
    // calibration screen ran.
    EXPECT_GT(stick.reads, before + 1);   // the screen read the stick, then both were probed
    EXPECT_EQ(joypresent[0], 1);
}

} // namespace
