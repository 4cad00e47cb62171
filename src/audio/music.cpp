// The audio device and the one song that plays, with its two volume scales.
#include "audio/audio.h"
#include "audio/audiostate.h"
#include "audio/bam.h"
#include "audio/musicformat.h"

#include "platform/audio.h"
#include "platform/platform.h"
#include "state/dumpstate.h"
#include "state/exit.h"
#include "util/debuglog.h"

#include <algorithm>
#include <filesystem>

MusicState music;

namespace {
bool midiproblemlogged = false;

bool isopen() { return music.device == AudioDevice::open; }

// 8 * level + 8, silent at level 0; levels outside 0..15 were clamped before.
int levelvolume(int level) { return level <= 0 ? 0 : 8 * level + 8; }

// The volume a level change sets: the raw volume while a song of another
// format is loaded, else the music level's.
void applyvolume()
{
    if (!isopen()) return;
    platform::mixermusicvolume(music.otherformat ? music.rawvolume : levelvolume(music.level));
}
} // namespace

bool audioisopen() { return isopen(); }
int currentsong() { return music.song; }

void setupaudio()
{
    if (music.device != AudioDevice::notyet) return;
    if (!platform::mixeropen(22050, 2, 4096, sfxslotcount)) {
        // One line: a machine without sound is common and nothing to alarm about.
        std::string why = platform::mixererror();
        debuglog(why.empty() ? std::string("Can't open audio") : "Can't open audio (" + why + ")");
        music.device = AudioDevice::failed;
        return;
    }
    music.device = AudioDevice::open;
    music.level = 8;
    if (!music.notifyregistered) {
        platform::mixerchannelfinished(sfxchannelfinished);
        music.notifyregistered = true;
    }
    std::string why = platform::mixermidiproblem();
    if (!why.empty() && !midiproblemlogged) {
        debuglog("MIDI music will be silent: " + why);
        midiproblemlogged = true;
    }
}

void closeaudio()
{
    if (!isopen()) return;
    platform::mixermusicvolume(music.savedread && music.savedvolume > 0 ? music.savedvolume : 64);
    platform::mixerfreemusic();
    music.loaded = false;
    music.otherformat = false;
    // Samples go before the mixer closes: nothing then plays from freed memory.
    freesfxslots();
    platform::mixerclose();
    music.device = AudioDevice::notyet;
    music.notifyregistered = false;
    music.song = -1;
    music.savedread = false;   // the next opening reads the mixer's volume afresh
    std::error_code ec;
    for (const auto& f : music.converted) std::filesystem::remove(f, ec);
    music.converted.clear();
}

void loadsong(const std::string& given)
{
    if (!isopen()) return;
    std::string path = given;
    while (!path.empty() && path.back() == ' ') path.pop_back();
    int fmt = musicformat(path);
    std::string file = path;
    bool midi = fmt == musicfmt::midi;
    if (fmt == musicfmt::bam) {
        std::error_code ec;
        auto size = std::filesystem::file_size(path, ec);
        file = bamcachename(path, ec ? 0 : size);
        if (!std::filesystem::exists(file, ec)) {
            convertbam(path, file);
            music.converted.push_back(file);
        }
        midi = true;
    }
    platform::mixerfreemusic();
    music.loaded = false;
    if (!platform::mixerloadmusic(file)) {
        debuglog("Could not load song " + path);
        return;
    }
    music.loaded = true;
    platform::mixerplaymusic(-1);
    if (!music.savedread) {
        music.savedvolume = platform::mixermusicvolume(-1);
        music.savedread = true;
    }
    music.otherformat = !midi;
    // A song that starts while the level is 0 stays silent, whatever its format.
    platform::mixermusicvolume(music.level == 0 ? 0 : music.otherformat ? music.rawvolume : levelvolume(music.level));
}

void playsong(int n)
{
    if (!isopen()) return;
    if (n == music.song) {
        resumesong();
        return;
    }
    std::string path = findsongfile(n);
    if (!path.empty()) loadsong(path);
    music.song = n;
}

void stopsong()
{
    if (!isopen()) return;
    music.song = -1;
    platform::mixerhaltmusic();
    music.otherformat = false;
}

void resumesong()
{
    if (isopen() && music.loaded) platform::mixerresumemusic();
}

void setmusicvolume(int v)
{
    // Levels come from scripts too: keep them on the 0..15 scale so a fade
    // has a bounded number of steps.
    v = std::clamp(v, 0, 15);
    if (music.otherformat) {
        music.rawvolume = levelvolume(v);
        music.rawlevel = v;
    } else {
        music.level = v;
    }
    applyvolume();
}

int getmusicvolume() { return music.otherformat ? music.rawlevel : music.level; }

void fademusic(int target)
{
    target = std::clamp(target, 0, 15);
    int v = getmusicvolume();
    int step = target >= v ? 1 : -1;
    for (;; v += step) {
        setmusicvolume(v);
        platform::sleepms(10);
        if (v == target) break;
    }
}

namespace {
void dumpaudio(nlohmann::json& j)
{
    auto& a = j["audio"];
    a["open"] = isopen();
    a["song"] = music.song;
    a["musiclevel"] = getmusicvolume();
    a["effects"] = nlohmann::json::array();
    for (int i = 0; i < sfxslotcount; ++i) {
        const auto& s = sfxslots[i];
        if (!s.loaded) continue;
        a["effects"].push_back({{"slot", i}, {"effect", s.effect}, {"playing", s.playing.load()}, {"paused", s.paused}});
    }
    // Headless runs play through the null mixer: what it was asked, in order.
    if (platform::headless()) a["mixer"] = platform::nullmixercalls();
}
DumpSection reg("audio", dumpaudio);
} // namespace

// The exit silences the music and closes the device.
static const bool exithooked = [] {
    exithooks.musicvolume = setmusicvolume;
    exithooks.closeaudio = closeaudio;
    return true;
}();
