// SDL2_mixer on SDL's audio subsystem. The subsystem is started and stopped on
// its own, so opening or closing sound never disturbs the video. MIDI goes to
// the mixer's FluidSynth back end with a General MIDI SoundFont from the system.
#include "platform/audio.h"
#include "platform/audio_impl.h"
#include "platform/platform.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include "platform/sdl_api.h"

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <filesystem>
#include <map>

namespace platform {

namespace {
bool startedsubsystem = false;
bool opened = false;
std::string lasterror;
std::string midiwhy;
Mix_Music* music = nullptr;
std::map<int, Mix_Chunk*> chunks;
int nexthandle = 1;

void SDLCALL channeldone(int channel)
{
    // Runs on the mixer's thread: hand over at once, touch nothing else.
    if (auto fn = channelnotify) fn(channel);
}

// A General MIDI SoundFont among the system's: the alternatives link first,
// then the small one the build installs, then any other by name.
std::string searchsoundfont()
{
    namespace fs = std::filesystem;
    for (const char* dir : {"/usr/share/sounds/sf2", "/usr/share/soundfonts"}) {
        std::error_code ec;
        if (!fs::is_directory(dir, ec)) continue;
        for (const char* name : {"default-GM.sf2", "TimGM6mb.sf2", "FluidR3_GM.sf2"}) {
            fs::path p = fs::path(dir) / name;
            if (fs::is_regular_file(p, ec)) return p.string();
        }
        std::vector<std::string> found;
        for (const auto& e : fs::directory_iterator(dir, ec)) {
            std::string ext = e.path().extension().string();
            std::transform(ext.begin(), ext.end(), ext.begin(), ::tolower);
            if (ext == ".sf2" && e.is_regular_file(ec)) found.push_back(e.path().string());
        }
        std::sort(found.begin(), found.end());
        if (!found.empty()) return found.front();
    }
    return {};
}
} // namespace

std::string chosensoundfont()
{
    std::string env = getenv("SDL_SOUNDFONTS");
    if (!env.empty()) return env;
    if (!soundfontsetting.empty()) return soundfontsetting;
    return searchsoundfont();
}

// The sound libraries below SDL print their own complaints on standard error
// when there is no sound device (a line for every card and plug-in tried).
// The player says it once in its debug log instead, so while the device is
// sought standard error goes nowhere.
struct QuietStderr {
    int saved = -1;
    QuietStderr()
    {
        std::fflush(stderr);
        int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (null < 0) return;
        saved = ::fcntl(2, F_DUPFD_CLOEXEC, 3);
        if (saved >= 0) ::dup2(null, 2);
        ::close(null);
    }
    ~QuietStderr()
    {
        if (saved < 0) return;
        std::fflush(stderr);
        ::dup2(saved, 2);
        ::close(saved);
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;
};

namespace sdlmixer {

bool open(int frequency, int outputchannels, int buffersamples, int effectchannels)
{
    if (opened) return true;
    if (!sdlapi::loadmixer(&lasterror)) return false;
    QuietStderr quiet;
    if (!SDL_WasInit(SDL_INIT_AUDIO)) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            lasterror = SDL_GetError();
            return false;
        }
        startedsubsystem = true;
    }
    // The environment variable is read by the mixer itself; only a setting or
    // the search result has to be handed over.
    std::string font = chosensoundfont();
    if (getenv("SDL_SOUNDFONTS").empty() && !font.empty()) Mix_SetSoundFonts(font.c_str());
    int midiflags = Mix_Init(MIX_INIT_MID);
    Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3 | MIX_INIT_MOD);

    if (Mix_OpenAudio(frequency, AUDIO_S16LSB, outputchannels, buffersamples) != 0) {
        lasterror = Mix_GetError();
        Mix_Quit();
        if (startedsubsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        startedsubsystem = false;
        return false;
    }
    Mix_AllocateChannels(effectchannels);
    Mix_ChannelFinished(channeldone);
    opened = true;

    midiwhy.clear();
    if (!(midiflags & MIX_INIT_MID) || !Mix_HasMusicDecoder("MIDI"))
        midiwhy = "no MIDI synthesiser could be started (is libfluidsynth installed?)";
    else if (font.empty())
        midiwhy = "no General MIDI SoundFont found under /usr/share/sounds/sf2 (install timgm6mb-soundfont or set SDL_SOUNDFONTS)";
    else {
        // The font setting may list several files separated by ":"; one must exist.
        bool any = false;
        std::error_code ec;
        for (std::size_t start = 0; start <= font.size() && !any;) {
            auto end = font.find(':', start);
            if (end == std::string::npos) end = font.size();
            any = std::filesystem::is_regular_file(font.substr(start, end - start), ec);
            start = end + 1;
        }
        if (!any) midiwhy = "the SoundFont " + font + " does not exist";
    }
    return true;
}

void close()
{
    if (!opened) return;
    Mix_ChannelFinished(nullptr);
    Mix_HaltChannel(-1);
    freemusic();
    for (auto& [h, c] : chunks) Mix_FreeChunk(c);
    chunks.clear();
    Mix_CloseAudio();
    Mix_Quit();
    opened = false;
    if (startedsubsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    startedsubsystem = false;
}

std::string error() { return lasterror; }
std::string midiproblem() { return midiwhy; }

bool loadmusic(const std::string& path)
{
    freemusic();
    if (!opened) return false;
    music = Mix_LoadMUS(path.c_str());
    if (!music) lasterror = Mix_GetError();
    return music != nullptr;
}

void freemusic()
{
    if (!music) return;
    Mix_HaltMusic();
    Mix_FreeMusic(music);
    music = nullptr;
}

bool playmusic(int loops)
{
    if (!music) return false;
    if (Mix_PlayMusic(music, loops) != 0) {
        lasterror = Mix_GetError();
        return false;
    }
    return true;
}

void haltmusic()
{
    if (opened) Mix_HaltMusic();
}

void resumemusic()
{
    if (!opened || !music) return;
    if (Mix_PausedMusic()) Mix_ResumeMusic();
    if (!Mix_PlayingMusic()) Mix_PlayMusic(music, -1);
}

int musicvolume(int volume)
{
    if (!opened) return 0;
    return Mix_VolumeMusic(volume < 0 ? -1 : std::min(volume, MIX_MAX_VOLUME));
}

int loadchunk(const std::string& path)
{
    if (!opened) return 0;
    SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
    if (!rw) {
        lasterror = SDL_GetError();
        return 0;
    }
    Mix_Chunk* c = Mix_LoadWAV_RW(rw, 1);
    if (!c) {
        lasterror = Mix_GetError();
        return 0;
    }
    int h = nexthandle++;
    if (nexthandle <= 0) nexthandle = 1;
    chunks[h] = c;
    return h;
}

void freechunk(int handle)
{
    auto it = chunks.find(handle);
    if (it == chunks.end()) return;
    Mix_FreeChunk(it->second);
    chunks.erase(it);
}

bool playchannel(int channel, int handle, int loops)
{
    auto it = chunks.find(handle);
    if (!opened || it == chunks.end()) return false;
    return Mix_PlayChannelTimed(channel, it->second, loops, -1) == channel;
}

void haltchannel(int channel)
{
    if (opened) Mix_HaltChannel(channel);
}

void pausechannel(int channel)
{
    if (opened) Mix_Pause(channel);
}

void effectsvolume(int volume)
{
    if (opened) Mix_Volume(-1, std::clamp(volume, 0, MIX_MAX_VOLUME));
}

} // namespace sdlmixer
} // namespace platform
