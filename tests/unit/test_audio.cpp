// Song and effect lookup, format detection, and playback rules against the
// headless null mixer, which records every call the audio layer makes.
#include "audio/audio.h"
#include "audio/audiostate.h"
#include "audio/bam.h"
#include "audio/musicformat.h"
#include "audio_build.h"
#include "platform/audio.h"
#include "platform/platform.h"
#include "state/session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
using Bytes = std::vector<uint8_t>;

// A literal passed as data ends at its first zero byte, so content holding zeros needs a string
// built with an explicit length, as in wavfile.
void writefile(const fs::path& p, const std::string& data)
{
    std::ofstream(p, std::ios::binary) << data;
}

std::string readfile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A WAV header followed by silence, total bytes long.
std::string wavfile(std::size_t total)
{
    std::string w("RIFF\0\0\0\0WAVE", 12);
    w.resize(std::max<std::size_t>(total, 12), '\0');
    return w;
}

// Each test gets its own directory as session and current directory, and a headless platform whose
// mixer only records calls. Tests write song and effect files there, call the audio layer and
// compare the recorded calls, usually after a take() that discards those of the setup.
class Audio : public ::testing::Test {
protected:
    fs::path dir, olddir;
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("vdaudio" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        olddir = fs::current_path();
        fs::current_path(dir);   // the debug log lands here
        platform::setheadless(true);
        session.workingdir = dir.string();
        session.gamebase = (dir / "demo").string();
        platform::nullmixerfailopen(false);
        // The record belongs to the platform layer and outlives a test, so earlier calls are
        // dropped here.
        platform::nullmixercalls().clear();
    }
    void TearDown() override
    {
        // Closing comes before dir goes, because it also deletes converted songs kept there.
        closeaudio();
        // A failed opening is never retried within a run; each test is a run of its own.
        if (music.device == AudioDevice::failed) music.device = AudioDevice::notyet;
        platform::nullmixerfailopen(false);
        // Step out of dir before it is removed, or the process would be left in a deleted
        // directory.
        fs::current_path(olddir);
        fs::remove_all(dir);
    }
    std::vector<std::string>& calls() { return platform::nullmixercalls(); }
    // Calls recorded since the last take.
    std::vector<std::string> take()
    {
        auto c = calls();
        calls().clear();
        return c;
    }
    std::string log() { return readfile(dir / "g_debug.txt"); }
    std::string p(const std::string& name) { return (dir / name).string(); }
};

TEST_F(Audio, MusicFormatFromExtension)
{
    // A number after the last dot of the file name means BAM, but a leading zero as in 05 does not
    // qualify, nor does a dot in a folder name. Letters are compared without case.
    const std::pair<const char*, int> cases[] = {
        {"/g/demo.5", musicfmt::bam},  {"demo.0", musicfmt::bam},  {"demo.05", musicfmt::unknown},
        {"a.BAM", musicfmt::bam},      {"A.MID", musicfmt::midi},  {"a.mod", musicfmt::mod},
        {"a.Ogg", musicfmt::ogg},      {"a.mp3", musicfmt::mp3},   {"a.xm", musicfmt::xm},
        {"a.it", musicfmt::it},        {"a.s3m", musicfmt::s3m},   {"a.wav", musicfmt::wav},
        {"a.txt", musicfmt::unknown},  {"noext", musicfmt::unknown}, {"d.5/song", musicfmt::unknown},
        {"a.5x", musicfmt::unknown},
    };
    for (const auto& [path, want] : cases) EXPECT_EQ(musicformat(path), want) << path;
    EXPECT_NE(log().find("unknown format: demo.05 - 05\n"), std::string::npos) << log();
}

TEST_F(Audio, SignatureCheckLooksInsideBamMidiAndXm)
{
    writefile(p("demo.3"), "CBMF\x00");
    writefile(p("fake.3"), "MThd");
    writefile(p("s.mid"), "MThd");
    writefile(p("bad.mid"), "RIFF");
    writefile(p("t.xm"), "Extended Module: x");
    writefile(p("u.xm"), "Extended");
    writefile(p("v.ogg"), "anything");
    // The kind given by the extension has to be in the mask, so demo.3 fails for MIDI although its
    // content is good BAM. Then BAM, MIDI and XM files must begin with their signature, while an
    // .ogg passes with any content. A mask may combine kinds, and a missing file fails.
    const std::tuple<const char*, int, bool> cases[] = {
        {"demo.3", musicfmt::bam, true},  {"fake.3", musicfmt::bam, false}, {"demo.3", musicfmt::midi, false},
        {"s.mid", musicfmt::midi, true},  {"bad.mid", musicfmt::midi, false}, {"s.mid", 0x1FF, true},
        {"t.xm", musicfmt::xm, true},     {"u.xm", musicfmt::xm, false},     {"v.ogg", musicfmt::ogg, true},
        {"missing.mid", musicfmt::midi, false},
    };
    for (const auto& [name, mask, want] : cases) EXPECT_EQ(checkmusicsignature(p(name), mask), want) << name;
}

TEST_F(Audio, SongAndEffectLookupOrder)
{
    EXPECT_EQ(findsongfile(3), "");
    // The files are added from the weakest choice to the strongest: s3m, ogg, mid, then the
    // numbered lump demo.3. Every addition must take over from the one before.
    writefile(p("song3.s3m"), "x");
    EXPECT_EQ(findsongfile(3), p("song3.s3m"));
    writefile(p("song3.ogg"), "x");
    EXPECT_EQ(findsongfile(3), p("song3.ogg"));
    writefile(p("song3.mid"), "x");
    EXPECT_EQ(findsongfile(3), p("song3.mid"));
    writefile(p("demo.3"), "CBMF");
    EXPECT_EQ(findsongfile(3), p("demo.3"));
    writefile(p("SONG4.MP3"), "x");   // folder-mode games keep their own case
    EXPECT_EQ(findsongfile(4), p("SONG4.MP3"));
    // A name matched without case still goes before a later kind matched
    // exactly; of names differing only in case the first in order is taken.
    writefile(p("song5.ogg"), "x");
    writefile(p("Song5.mid"), "x");
    EXPECT_EQ(findsongfile(5), p("Song5.mid"));
    // SONG5.MID sorts before Song5.mid because upper-case letters have the lower codes. These
    // files are distinct only on a file system that tells case apart.
    writefile(p("SONG5.MID"), "x");
    EXPECT_EQ(findsongfile(5), p("SONG5.MID"));
    writefile(p("song5.mid"), "x");   // the exact name wins over the others
    EXPECT_EQ(findsongfile(5), p("song5.mid"));
    EXPECT_EQ(findfilenocase(p("SONG5.OGG")), p("song5.ogg"));
    EXPECT_EQ(findfilenocase(p("song9.ogg")), "");
    EXPECT_EQ(findfilenocase(p("nofolder/song5.ogg")), "");
    EXPECT_EQ(findsongfile(-1), "");

    writefile(p("sfx1.wav"), "x");
    EXPECT_EQ(findsfxfile(1), p("sfx1.wav"));
    writefile(p("sfx1.mp3"), "x");
    EXPECT_EQ(findsfxfile(1), p("sfx1.mp3"));
    writefile(p("sfx1.ogg"), "x");
    EXPECT_EQ(findsfxfile(1), p("sfx1.ogg"));
}

TEST_F(Audio, OpensAt22050StereoAndStartsAtLevel8)
{
    setupaudio();
    EXPECT_TRUE(audioisopen());
    EXPECT_EQ(take(), std::vector<std::string>({"open 22050 2 4096 8"}));
    EXPECT_EQ(getmusicvolume(), 8);
    setupaudio();   // once only
    EXPECT_TRUE(take().empty());
}

TEST_F(Audio, BamSongIsConvertedToCacheAndDeletedOnClose)
{
    std::string bam = "CBMF";
    bam += std::string("\x10\x3C\x20", 3);
    bam.resize(5000, '\x81');   // waits up to 5000 bytes, so the cache name ends -388
    writefile(p("demo.0"), bam);
    setupaudio();
    take();
    playsong(0);
    // 5000 is 1388 in hexadecimal, and the cache name ends in its last three digits.
    std::string cache = p("demo.0-388.bmd");
    ASSERT_TRUE(fs::exists(cache));
    Bytes midi;
    std::string cut;
    ASSERT_TRUE(bamtomidi(reinterpret_cast<const uint8_t*>(bam.data()), bam.size(), midi, cut));
    EXPECT_EQ(readfile(cache), std::string(midi.begin(), midi.end()));
    // The -1 makes the song repeat without end. Level 8 becomes mixer volume (8 + 1) * 8 = 72.
    EXPECT_EQ(take(), std::vector<std::string>({"loadmusic " + cache, "playmusic -1", "musicvolume 72"}));
    EXPECT_EQ(currentsong(), 0);
    closeaudio();
    EXPECT_FALSE(fs::exists(cache));
    EXPECT_TRUE(fs::exists(p("demo.0")));
}

TEST_F(Audio, SameSongResumesMissingSongKeepsThePreviousOne)
{
    writefile(p("song1.mid"), "MThd");
    setupaudio();
    playsong(1);
    take();
    // The song is loaded and current already, so it is only resumed, without a new load or volume
    // call.
    playsong(1);
    EXPECT_EQ(take(), std::vector<std::string>({"resumemusic"}));
    playsong(7);   // no file: nothing stops, but 7 is now current
    EXPECT_TRUE(take().empty());
    EXPECT_EQ(currentsong(), 7);
    stopsong();
    EXPECT_EQ(currentsong(), -1);
    EXPECT_EQ(take(), std::vector<std::string>({"haltmusic"}));
    playsong(1);   // after a stop the song starts again from its file
    // stopsong halted the music but kept it loaded; it is freed only now, before the file is
    // loaded again.
    EXPECT_EQ(take().front(), "freemusic");
}

TEST_F(Audio, CorruptOrMislabelledSongIsLoggedAndPlayGoesOn)
{
    writefile(p("song2.ogg"), "this is no ogg");
    writefile(p("demo.3"), "MThd but no BAM");   // numbered lump without CBMF: nothing converts
    setupaudio();
    playsong(2);
    playsong(3);
    EXPECT_NE(log().find("Could not load song " + p("song2.ogg") + "\n"), std::string::npos) << log();
    EXPECT_NE(log().find("Could not load song " + p("demo.3") + "\n"), std::string::npos) << log();
    EXPECT_EQ(std::count(calls().begin(), calls().end(), "playmusic -1"), 0);
    // Both songs fail before playback, yet 3 is current afterwards, as with a song that has no
    // file.
    EXPECT_EQ(currentsong(), 3);
}

TEST_F(Audio, VolumeScalesForMidiAndOtherFormats)
{
    writefile(p("song1.mid"), "MThd");
    writefile(p("song2.ogg"), "OggS");
    setupaudio();
    playsong(1);
    take();
    // A level n above 0 gives (n + 1) * 8: 1 gives 16 and 15 gives 128. Level 0 is true silence,
    // and 99 is cut to 15.
    const std::pair<int, const char*> midi[] = {{0, "musicvolume 0"}, {15, "musicvolume 128"}, {1, "musicvolume 16"}, {99, "musicvolume 128"}};
    for (const auto& [level, want] : midi) {
        setmusicvolume(level);
        EXPECT_EQ(take(), std::vector<std::string>({want})) << level;
    }
    // Level 5 is kept as the music level while the .ogg plays at a volume of its own. Mixer volume
    // 128 reads back as 128 / 8 - 1 = 15, and setting 3 changes only that volume to 32, so 5
    // returns after the stop.
    setmusicvolume(5);
    playsong(2);   // another format plays at the raw volume, 128 at first
    EXPECT_EQ(calls().back(), "musicvolume 128");
    EXPECT_EQ(getmusicvolume(), 15);
    setmusicvolume(3);
    EXPECT_EQ(calls().back(), "musicvolume 32");
    EXPECT_EQ(getmusicvolume(), 3);
    stopsong();   // back to the music level
    EXPECT_EQ(getmusicvolume(), 5);
    setmusicvolume(0);
    playsong(2);   // level 0 silences even a song of another format
    EXPECT_EQ(calls().back(), "musicvolume 0");
}

TEST_F(Audio, FadeMovesOneLevelPerStep)
{
    writefile(p("song1.mid"), "MThd");
    setupaudio();
    playsong(1);
    take();
    double t0 = platform::now();
    fademusic(10);
    // A fade first writes the level it starts from, then moves one level at a time: 8, 9, 10
    // become 72, 80, 88.
    EXPECT_EQ(take(), std::vector<std::string>({"musicvolume 72", "musicvolume 80", "musicvolume 88"}));
    // Three writes in 0.030 seconds make 10 milliseconds a step. The tolerance holds only if the
    // headless clock moves by the waits alone; a real clock would drift further.
    EXPECT_NEAR(platform::now() - t0, 0.030, 1e-9);
    fademusic(9);
    EXPECT_EQ(take(), std::vector<std::string>({"musicvolume 88", "musicvolume 80"}));
    EXPECT_EQ(getmusicvolume(), 9);
}

TEST_F(Audio, CloseRestoresTheMixerVolume)
{
    setupaudio();
    closeaudio();   // no song ever started: 64
    EXPECT_EQ(calls()[1], "musicvolume 64");
    writefile(p("song1.mid"), "MThd");
    setupaudio();
    playsong(1);
    take();
    closeaudio();   // the volume read when the first song started (the null mixer starts at 128)
    // The song itself played at 72; closing puts back the volume from before it, then frees the
    // song, then closes the device.
    EXPECT_EQ(take(), std::vector<std::string>({"musicvolume 128", "freemusic", "close"}));
    EXPECT_EQ(currentsong(), -1);
}

// The real mixer on this machine, with SDL left to find a device itself: the
// sound libraries' own complaints never reach the terminal, and a machine
// without a device says so in one debug-log line.
TEST_F(Audio, RealDeviceSearchIsQuietOnTheTerminal)
{
    // The variable is shared by the whole process, so its value is kept and put back for later
    // tests.
    const std::string olddriver = platform::getenv("SDL_AUDIODRIVER");
    ::unsetenv("SDL_AUDIODRIVER");
    platform::setheadless(false);
    testing::internal::CaptureStderr();
    setupaudio();
    const bool opened = audioisopen();
    closeaudio();
    const std::string terminal = testing::internal::GetCapturedStderr();
    platform::setheadless(true);
    if (!olddriver.empty()) ::setenv("SDL_AUDIODRIVER", olddriver.c_str(), 1);
    EXPECT_EQ(terminal, "");
    // The test passes with or without a sound device; the log is checked only where opening
    // failed.
    if (!opened) {
        const std::string logged = log();
        EXPECT_EQ(logged.rfind("Can't open audio (", 0), 0u) << logged;
        EXPECT_EQ(std::count(logged.begin(), logged.end(), '\n'), 1) << logged;
    }
}

TEST_F(Audio, FailedDeviceMakesEveryCallSilentAndIsNotRetried)
{
    writefile(p("song1.mid"), "MThd");
    writefile(p("sfx1.wav"), wavfile(100));
    platform::nullmixerfailopen(true);
    setupaudio();
    EXPECT_FALSE(audioisopen());
    const std::string logged = log();
    EXPECT_EQ(logged.rfind("Can't open audio", 0), 0u) << logged;
    EXPECT_EQ(std::count(logged.begin(), logged.end(), '\n'), 1) << logged;   // one line, the reason in it
    take();
    // From here the calls run without a device. The second setupaudio must not try to open again,
    // and closeaudio has nothing to close, so nothing may be recorded.
    playsong(1);
    playsfx(1);
    setmusicvolume(3);
    fademusic(5);
    stopsong();
    setupaudio();
    closeaudio();
    EXPECT_TRUE(take().empty());
    EXPECT_FALSE(sfxplaying(1));
}

TEST_F(Audio, EffectIsNeverRestartedWhilePlaying)
{
    writefile(p("sfx3.wav"), wavfile(100));
    setupaudio();
    take();
    playsfx(3);
    // The numbers are the channel and the repeat count; 0 means once through.
    EXPECT_EQ(take(), std::vector<std::string>({"loadchunk " + p("sfx3.wav"), "playchannel 0 0"}));
    EXPECT_TRUE(sfxplaying(3));
    playsfx(3);
    EXPECT_TRUE(take().empty());
    // Stands for the sound ending by itself on channel 0. The slot becomes idle but keeps its
    // chunk, which is why the next play has no loadchunk.
    platform::nullmixerfinish(0);   // the mixer's notification
    EXPECT_FALSE(sfxplaying(3));
    playsfx(3, true);   // loaded already: plays again, this time repeating
    EXPECT_EQ(take(), std::vector<std::string>({"playchannel 0 -1"}));
    EXPECT_FALSE(sfxplaying(4));
}

TEST_F(Audio, NinthEffectReusesFirstIdleSlot)
{
    // Nine effects for eight slots: effects 0 to 7 take the slots of the same number.
    for (int n = 0; n <= 8; ++n) writefile(p("sfx" + std::to_string(n) + ".wav"), wavfile(100));
    setupaudio();
    for (int n = 0; n < 8; ++n) playsfx(n);
    take();
    playsfx(8);   // all eight playing: loaded, not kept, not played
    EXPECT_EQ(take(), std::vector<std::string>({"loadchunk " + p("sfx8.wav"), "freechunk " + p("sfx8.wav")}));
    EXPECT_FALSE(sfxplaying(8));
    // Slot 5 ends before slot 2, so the choice of 2 below shows that the lowest number wins, not
    // the earliest to finish.
    platform::nullmixerfinish(5);
    platform::nullmixerfinish(2);
    playsfx(8);   // slot 2 is the first idle one
    // The new chunk is loaded before the old one in the slot is freed, and only slot 2 changes
    // hands.
    EXPECT_EQ(take(), std::vector<std::string>({"loadchunk " + p("sfx8.wav"), "freechunk " + p("sfx2.wav"), "playchannel 2 0"}));
    EXPECT_TRUE(sfxplaying(8));
    EXPECT_FALSE(sfxplaying(2));
    EXPECT_TRUE(sfxplaying(0));
}

TEST_F(Audio, PausedEffectStaysPausedUntilStopped)
{
    writefile(p("sfx1.wav"), wavfile(100));
    writefile(p("sfx2.wav"), wavfile(100));
    setupaudio();
    playsfx(1);
    playsfx(2);
    take();
    pausesfx(2);
    pausesfx(2);
    EXPECT_EQ(take(), std::vector<std::string>({"pausechannel 1"}));
    // A paused effect still counts as playing, so playsfx neither resumes nor restarts it; stopsfx
    // has to come first.
    playsfx(2);
    EXPECT_TRUE(take().empty());
    EXPECT_TRUE(sfxplaying(2));
    stopsfx(2);
    EXPECT_EQ(take(), std::vector<std::string>({"haltchannel 1"}));
    EXPECT_FALSE(sfxplaying(2));
    stopsfx(2);   // stopped already
    pausesfx(2);  // not playing: nothing to pause
    EXPECT_TRUE(take().empty());
    playsfx(2);
    EXPECT_EQ(take(), std::vector<std::string>({"playchannel 1 0"}));
}

TEST_F(Audio, EffectSizeLimitAndCorruptEffects)
{
    // The limit is inclusive: 500000 bytes load, one byte more is refused with a log line.
    writefile(p("sfx1.wav"), wavfile(500001));
    writefile(p("sfx2.wav"), wavfile(500000));
    writefile(p("sfx3.wav"), "not a wave file");
    setupaudio();
    playsfx(1);
    playsfx(2);
    playsfx(3);
    EXPECT_NE(log().find("Sound effect file too large (>500k): " + p("sfx1.wav") + "\n"), std::string::npos) << log();
    EXPECT_NE(log().find("Could not load sound effect " + p("sfx3.wav") + "\n"), std::string::npos) << log();
    EXPECT_FALSE(sfxplaying(1));
    EXPECT_TRUE(sfxplaying(2));
    EXPECT_FALSE(sfxplaying(3));
}

TEST_F(Audio, CloseFreesEffectsAndReopenRegistersTheNotificationAgain)
{
    writefile(p("sfx1.wav"), wavfile(100));
    setupaudio();
    playsfx(1);
    closeaudio();
    EXPECT_FALSE(sfxplaying(1));
    EXPECT_NE(std::find(calls().begin(), calls().end(), "freechunk " + p("sfx1.wav")), calls().end());
    setupaudio();
    playsfx(1);
    EXPECT_TRUE(sfxplaying(1));
    // Without the notification registered anew, effect 1 would count as playing for ever and
    // playsfx would ignore it.
    platform::nullmixerfinish(0);
    EXPECT_FALSE(sfxplaying(1));
}

// The kit's build step: what audio.json names becomes the lumps the player looks up.
TEST_F(Audio, BuildStepWritesLumpsThePlayerFinds)
{
    fs::create_directories(dir / "src/music");
    writefile(dir / "src/music/title.bamtext", "0: C4/4\n");
    writefile(dir / "src/music/town.mid", "MThd");
    writefile(dir / "src/chime.wav", wavfile(64));
    // Paths in audio.json are relative to the source directory. The BAM text becomes the numbered
    // lump demo.0, while the MIDI song becomes song12.mid, two name forms that findsongfile looks
    // for.
    writefile(dir / "src/audio.json",
              R"({"songs": {"0": "music/title.bamtext", "12": "music/town.mid"}, "effects": {"3": "chime.wav"}})");
    BuildContext ctx;
    ctx.srcdir = dir / "src";
    ctx.archinym = "demo";
    buildaudio(ctx);
    std::vector<std::string> names;
    for (const auto& [n, b] : ctx.out.lumps) names.push_back(n);
    EXPECT_EQ(names, std::vector<std::string>({"demo.0", "sfx3.wav", "song12.mid"}));
    EXPECT_EQ(ctx.out.lumps["demo.0"], Bytes({'C', 'B', 'M', 'F', 0x10, 60, 0x83, 0x20, 0x00}));

    // Each pair is a refused audio.json and a word its error must contain. Among them are a key
    // with a leading zero, a path leading out of the source directory, a file in the wrong list
    // and an array in place of an object.
    const std::pair<const char*, const char*> bad[] = {
        {R"({"songs": {"1": "music/town.ogg"}})", "cannot read"},
        {R"({"songs": {"01": "music/town.mid"}})", "not a number"},
        {R"({"songs": {"1": "chime.wav"}})", "songs are"},
        {R"({"songs": {"1": "../secret.mid"}})", "inside"},
        {R"({"effects": {"1": "music/town.mid"}})", "effects are"},
        {R"({"effects": {"1": "big.wav"}})", "500000"},
        {R"({"effects": {"1": "fake.wav"}})", "not what"},
        {R"({"songs": [1]})", "object"},
    };
    // One byte over the player's effect limit, and MIDI content under a .wav name. Both files must
    // exist, or the build would stop at the missing file instead.
    writefile(dir / "src/big.wav", wavfile(500001));
    writefile(dir / "src/fake.wav", "MThd");
    for (const auto& [json, word] : bad) {
        writefile(dir / "src/audio.json", json);
        BuildContext c;
        c.srcdir = dir / "src";
        c.archinym = "demo";
        // Reaching ADD_FAILURE means the build accepted the bad input. Only BuildError is caught,
        // so an exception of another type fails the test as well.
        try {
            buildaudio(c);
            ADD_FAILURE() << "accepted " << json;
        } catch (const BuildError& e) {
            EXPECT_NE(std::string(e.what()).find(word), std::string::npos) << e.what();
        }
    }
}
TEST_F(Audio, DemoGameSongsAndEffectBuild)
{
    BuildContext ctx;
    ctx.srcdir = fs::path(VD_SOURCE_DIR) / "games/demo";
    ctx.archinym = "demo";
    buildaudio(ctx);
    ASSERT_TRUE(ctx.out.has("demo.0") && ctx.out.has("demo.1") && ctx.out.has("sfx0.wav"));
    for (const char* song : {"demo.0", "demo.1"}) {
        const Bytes& bam = ctx.out.lumps[song];
        Bytes midi;
        std::string cut;
        ASSERT_TRUE(bamtomidi(bam.data(), bam.size(), midi, cut)) << song;
        // bamtomidi must leave cut empty, and more than 200 bytes of MIDI rules out a song with
        // hardly a note in it.
        EXPECT_EQ(cut, "") << song;
        EXPECT_GT(midi.size(), 200u) << song;
    }
}
} // namespace
