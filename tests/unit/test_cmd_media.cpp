// Music, sound-effect, input and clock commands: the null mixer's record of
// what the audio layer was asked, scripted keys and joysticks, the one
// random generator and its reseeding.
#include "scripttesting.h"

#include "audio/audio.h"
#include "audio/audiostate.h"
#include "state/random.h"
#include "gfx/display.h"
#include "gfx/input.h"
#include "platform/audio.h"
#include "platform/platform.h"

#include <algorithm>

namespace {

class MediaCommands : public ScriptTest {
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        // Headless mode and a mixer that opens are set before setupaudio(), and the call record is
        // emptied after it, so a test sees just the calls that its own commands cause.
        platform::setheadless(true);
        platform::nullmixerfailopen(false);
        setupaudio();
        platform::nullmixercalls().clear();
    }
    void TearDown() override
    {
        closeaudio();
        stopinput();
        // Without this the scripted joystick would stay installed for the next test.
        setscriptedjoystick(nullptr);
        ScriptTest::TearDown();
    }
    // Wraps one expression in a new script that stores its value in global 0, runs it and hands
    // the value back. The script engine is rebuilt on each call while audio, input and game data
    // stay, so a song started by one call is still current in the next.
    int32_t eval(const std::string& body)
    {
        clearscriptengine();
        setupscriptstacks();
        install("(global r 0) (script 1 s () (setvar r " + body + "))");
        run(1);
        return globals[0];
    }
    // Mixer calls since the last take.
    std::vector<std::string> take()
    {
        // auto drops the reference, so c is a copy that survives the clear below.
        auto c = platform::nullmixercalls();
        platform::nullmixercalls().clear();
        return c;
    }
    bool called(const std::vector<std::string>& calls, const std::string& prefix)
    {
        // rfind() from position 0 can match at the start alone, which makes this a prefix test.
        return std::any_of(calls.begin(), calls.end(), [&](const std::string& c) { return c.rfind(prefix, 0) == 0; });
    }
};

TEST_F(MediaCommands, SongsAndVolume)
{
    writefile("song2.ogg", Bytes{'O', 'g', 'g', 'S'});
    EXPECT_EQ(eval("(currentsong)"), -1);
    eval("(playsong 2)");
    EXPECT_EQ(eval("(currentsong)"), 2);
    auto calls = take();
    EXPECT_TRUE(called(calls, "playmusic")) << ::testing::PrintToString(calls);
    eval("(playsong 7)");   // no such song: the music goes on
    eval("(playsong -1)");
    EXPECT_EQ(eval("(currentsong)"), 2);
    eval("(stopsong)");
    EXPECT_EQ(eval("(currentsong)"), -1);

    // The results fit a volume clamped to 0..255 and kept in 16 steps, read back as step times 17:
    // 128 / 16 = 8 gives 136, 16 gives 17, and 15 falls to step 0.
    const std::pair<int, int> volumes[] = {{255, 255}, {300, 255}, {16, 17}, {15, 0}, {-9, 0}, {128, 136}};
    for (const auto& [set, got] : volumes) {
        eval("(setmusicvolume " + std::to_string(set) + ")");
        EXPECT_EQ(eval("(getmusicvolume)"), got) << set;
    }
}

TEST_F(MediaCommands, EffectsUpToTheGamesLastNumber)
{
    // sfx4.wav is written as well, so the 0 for sound 4 further down comes from this limit and not
    // from a missing file.
    gen[77] = 3;
    const Bytes wav{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 0, 0, 0, 0};
    writefile("sfx3.wav", wav);
    writefile("sfx4.wav", wav);
    // An accepted number answers -1 and a refused one 0.
    EXPECT_EQ(eval("(playsound 3 1)"), -1);
    EXPECT_TRUE(sfxplaying(3));
    auto calls = take();
    EXPECT_TRUE(called(calls, "playchannel 0")) << ::testing::PrintToString(calls);
    EXPECT_EQ(eval("(playsound 3 0 1)"), -1);   // restart: stopped, then played again
    calls = take();
    EXPECT_TRUE(called(calls, "haltchannel 0")) << ::testing::PrintToString(calls);
    EXPECT_TRUE(called(calls, "playchannel 0")) << ::testing::PrintToString(calls);
    EXPECT_EQ(eval("(stopsound 3)"), -1);
    EXPECT_FALSE(sfxplaying(3));
    EXPECT_EQ(eval("(freesound 3)"), -1);
    EXPECT_FALSE(sfxslots[0].loaded);

    // Past general data word 77, or negative: nothing, and 0.
    EXPECT_EQ(eval("(playsound 4)"), 0);
    EXPECT_EQ(eval("(stopsound -1)"), 0);
    EXPECT_EQ(eval("(freesound 9)"), 0);
    EXPECT_FALSE(sfxplaying(4));
    EXPECT_EQ(eval("(soundcount)"), 0);
    EXPECT_EQ(eval("(soundisplaying 1)"), 0);
}

TEST_F(MediaCommands, KeysJoysticksAndTheParty)
{
    platform::setheadless(false);
    resetdisplay();
    startinput();
    keyevent(30, true);
    setkeys();
    // Only joystick 1 answers; for other numbers the reader returns false and the commands give 0.
    setscriptedjoystick([](int n, JoystickReading& r) {
        if (n != 1) return false;
        r = JoystickReading{-80, 60, 0, -1};
        return true;
    });
    // An axis reading is scaled by the second argument over 100: -80 * 10 / 100 = -8. With 3 it is
    // -2.4, which goes down to -3 and not towards zero. Key codes 128 and 129 agree with buttons 1
    // and 2 of the joystick named by the second argument.
    const std::pair<const char*, int32_t> cases[] = {
        {"(keystate 30)", 3},          {"(keystate 31)", 0},         {"(keystate 128)", 0},
        {"(keyispressed 30)", 1},      {"(keyispressed 0)", 0},      {"(keyispressed 500)", 0},
        {"(keyispressed 128 1)", 1},   {"(keyispressed 129 1)", 0},  {"(keyispressed 128 0)", 0},
        {"(keyispressed 144 1)", 0},   {"(keyispressed 145 1)", 1},  {"(keyispressed 146 1)", 1},
        {"(keyispressed 147 1)", 0},
        {"(joystickbutton 1 1)", 1},   {"(joystickbutton 2 1)", 0},  {"(joystickbutton -5 1)", 1},
        {"(joystickaxis 0 10 1)", -8}, {"(joystickaxis 1 -10 1)", -6}, {"(joystickaxis 0 3 1)", -3},
        {"(joystickaxis 0 10 0)", 0},  {"(joystickaxis 2 10 1)", 0},
    };
    for (const auto& [expr, want] : cases) EXPECT_EQ(eval(expr), want) << expr;

    // Slots hold the hero number plus 1 and 0 means empty. Rank counts occupied slots only, so
    // hero 4 in slot 1 has rank 0, and the empty slot 0 is not taken for hero 0.
    partyslots[0] = 0;
    partyslots[1] = 5;   // hero 4
    partyslots[3] = 8;   // hero 7
    EXPECT_EQ(eval("(partyrank 4)"), 0);
    EXPECT_EQ(eval("(partyrank 7)"), 1);
    EXPECT_EQ(eval("(partyrank 0)"), -1);
}

TEST_F(MediaCommands, ClockAndReseedingTheRandomNumbers)
{
    EXPECT_GE(eval("(systemhour)"), 0);
    // The upper bounds look at the value the eval() above left in global 0, so the clock is not
    // read a second time.
    EXPECT_LE(globals[0], 23);
    EXPECT_GE(eval("(systemminute)"), 0);
    EXPECT_LE(globals[0], 59);
    EXPECT_GE(eval("(systemmonth)"), 1);
    EXPECT_LE(globals[0], 12);
    EXPECT_GE(eval("(systemyear)"), 2024);

    // The same seed gives the same numbers whether it comes from the
    // program or from a script; another seed gives others.
    const std::string draws = "(+ (* (random 0 999) 1000000) (+ (* (random 0 999) 1000) (random 0 999)))";
    // Three draws of 0..999 are packed into one number of at most 999999999, which fits 32 bits,
    // so one comparison covers all three.
    seedrandom(77);
    int32_t first = eval(draws);
    eval("(seedrandom 77)");
    int32_t again = eval(draws);
    eval("(seedrandom 78)");
    int32_t other = eval(draws);
    EXPECT_EQ(first, again);
    EXPECT_NE(first, other);
    EXPECT_EQ(eval("(random 5 5)"), 5);
    // A range given backwards yields its first number.
    EXPECT_EQ(eval("(random 5 4)"), 5);
}

} // namespace
