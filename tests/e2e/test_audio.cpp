// Real sound through SDL2_mixer: SDL's "disk" audio driver writes the mixed
// output to a file, which must hold sound, not silence. The song is a BAM song
// converted to MIDI and played by the synthesiser with the system SoundFont.
#include "audio/audio.h"
#include "bam.h"
#include "platform/platform.h"
#include "state/session.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

// The synthesiser and the audio back ends keep a few allocations for the
// whole process; they are not ours to free.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfluidsynth\nleak:libSDL2\nleak:libSDL2_mixer\nleak:libglib\nleak:libpulse\nleak:libdbus\nleak:libinstpatch\n";
}

namespace {
bool havediskdriver()
{
    for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i)
        if (std::string(SDL_GetAudioDriver(i)) == "disk") return true;
    return false;
}

// Peak and RMS of signed 16-bit samples in a raw file.
std::pair<int, double> loudness(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::vector<char> raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int peak = 0;
    double sum = 0;
    std::size_t n = raw.size() / 2;
    for (std::size_t i = 0; i < n; ++i) {
        int16_t s = static_cast<int16_t>(static_cast<uint8_t>(raw[2 * i]) | static_cast<uint8_t>(raw[2 * i + 1]) << 8);
        peak = std::max(peak, std::abs(static_cast<int>(s)));
        sum += static_cast<double>(s) * s;
    }
    return {peak, n ? std::sqrt(sum / static_cast<double>(n)) : 0.0};
}

// A mono 16-bit WAV: 0.3 s of a 660 Hz tone.
void writetone(const fs::path& p)
{
    const int rate = 22050, samples = rate * 3 / 10;
    std::vector<uint8_t> w;
    auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) w.push_back(static_cast<uint8_t>(v >> (8 * i))); };
    auto u16 = [&](uint16_t v) { w.push_back(static_cast<uint8_t>(v)); w.push_back(static_cast<uint8_t>(v >> 8)); };
    auto tag = [&](const char* t) { w.insert(w.end(), t, t + 4); };
    tag("RIFF"); u32(36 + samples * 2); tag("WAVE");
    tag("fmt "); u32(16); u16(1); u16(1); u32(rate); u32(rate * 2); u16(2); u16(16);
    tag("data"); u32(samples * 2);
    for (int i = 0; i < samples; ++i) u16(static_cast<uint16_t>(static_cast<int16_t>(12000 * std::sin(2 * M_PI * 660 * i / rate))));
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(w.data()), static_cast<std::streamsize>(w.size()));
}

class RealAudio : public ::testing::Test {
protected:
    fs::path dir, olddir;
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("vdrealaudio" + std::to_string(::getpid()));
        fs::create_directories(dir);
        olddir = fs::current_path();
        fs::current_path(dir);   // the debug log lands here
        platform::setheadless(false);
        session.workingdir = dir.string();
        session.gamebase = (dir / "game").string();
        setenv("SDL_AUDIODRIVER", "disk", 1);
    }
    void TearDown() override
    {
        closeaudio();
        fs::current_path(olddir);
        fs::remove_all(dir);
    }
    // Opens the device writing to file, runs what for about seconds, closes it.
    void capture(const fs::path& file, double seconds, void (*what)())
    {
        setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
        setupaudio();
        ASSERT_TRUE(audioisopen()) << SDL_GetError();
        what();
        std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<int>(seconds * 1000)));
        closeaudio();
    }
};

TEST_F(RealAudio, BamSongAndWavEffectAreNotSilent)
{
    if (!havediskdriver()) GTEST_SKIP() << "SDL was built without the disk audio driver";
    Bytes bam = compilebamtext("instrument 0 0\nlabel 0\n0: C5/4 E5/4 G5/4 C6/4\n1: C4/16\njump 0 forever\n", "e2e");
    std::ofstream(dir / "game.0", std::ios::binary).write(reinterpret_cast<const char*>(bam.data()), static_cast<std::streamsize>(bam.size()));
    writetone(dir / "sfx0.wav");

    capture(dir / "song.raw", 1.2, [] { playsong(0); });
    auto [songpeak, songrms] = loudness(dir / "song.raw");
    EXPECT_GT(fs::file_size(dir / "song.raw"), 22050u * 4 / 2) << "less than half a second was written";
    EXPECT_GT(songpeak, 1000) << "the MIDI song was silent (see g_debug.txt for the synthesiser's state)";
    EXPECT_GT(songrms, 50.0);
    // The converted song lived in the working directory only while the device was open.
    for (const auto& e : fs::directory_iterator(dir)) EXPECT_NE(e.path().extension(), ".bmd") << e.path();

    // A corrupt song is reported and the effect still plays.
    std::ofstream(dir / "song1.ogg") << "OggS but nothing else of a Vorbis stream";
    capture(dir / "sfx.raw", 0.8, [] { playsong(1); playsfx(0); });
    std::ifstream logfile(dir / "g_debug.txt");
    std::string log((std::istreambuf_iterator<char>(logfile)), std::istreambuf_iterator<char>());
    EXPECT_NE(log.find("Could not load song " + (dir / "song1.ogg").string()), std::string::npos) << log;
    EXPECT_EQ(log.find("MIDI music will be silent"), std::string::npos) << log;
    auto [sfxpeak, sfxrms] = loudness(dir / "sfx.raw");
    EXPECT_GT(sfxpeak, 3000);
    EXPECT_GT(sfxrms, 100.0);
}

TEST_F(RealAudio, ClosingAudioLeavesVideoAndOthersSubsystemsRunning)
{
    if (!havediskdriver()) GTEST_SKIP() << "SDL was built without the disk audio driver";
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    setenv("SDL_DISKAUDIOFILE", (dir / "a.raw").c_str(), 1);
    setupaudio();
    EXPECT_TRUE(SDL_WasInit(SDL_INIT_AUDIO));
    closeaudio();
    EXPECT_TRUE(SDL_WasInit(SDL_INIT_VIDEO));
    EXPECT_FALSE(SDL_WasInit(SDL_INIT_AUDIO));
    // Audio started by someone else stays running after our close.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
    setupaudio();
    closeaudio();
    EXPECT_TRUE(SDL_WasInit(SDL_INIT_AUDIO));
    SDL_QuitSubSystem(SDL_INIT_AUDIO | SDL_INIT_VIDEO);
}
TEST_F(RealAudio, MissingSoundFontIsLoggedOnceAndPlayGoesOn)
{
    if (!havediskdriver()) GTEST_SKIP() << "SDL was built without the disk audio driver";
    setenv("SDL_SOUNDFONTS", (dir / "none.sf2").c_str(), 1);
    setenv("SDL_DISKAUDIOFILE", (dir / "a.raw").c_str(), 1);
    setupaudio();
    closeaudio();
    setupaudio();
    closeaudio();
    unsetenv("SDL_SOUNDFONTS");
    std::ifstream logfile(dir / "g_debug.txt");
    std::string log((std::istreambuf_iterator<char>(logfile)), std::istreambuf_iterator<char>());
    auto at = log.find("MIDI music will be silent: the SoundFont " + (dir / "none.sf2").string() + " does not exist");
    ASSERT_NE(at, std::string::npos) << log;
    EXPECT_EQ(log.find("MIDI music will be silent", at + 1), std::string::npos) << log;
}
} // namespace
