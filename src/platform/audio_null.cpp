// The headless mixer: plays nothing, remembers what is loaded and which
// channels are busy, and writes one line per call into nullmixercalls(). A
// file "loads" when it exists and its first bytes fit its kind, so corrupt
// songs and effects fail here as they would in the real mixer.
#include "platform/audio.h"
#include "platform/audio_impl.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>

namespace platform {

namespace {
struct NullMixer {
    bool open = false;
    bool failnextopen = false;
    std::string lasterror;
    bool musicloaded = false;
    bool musicplaying = false;
    int musicvolume = 128;
    std::map<int, std::string> chunks;   // handle -> path
    int nexthandle = 1;
    std::array<bool, 32> busy{};
    int channels = 0;
    std::vector<std::string> calls;
};
NullMixer nm;

void note(const std::string& line) { nm.calls.push_back(line); }

std::string lowerext(const std::string& path)
{
    auto slash = path.rfind('/');
    auto dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string e = path.substr(dot + 1);
    for (auto& ch : e) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return e;
}

// The first bytes of a file (at most 64), empty when it cannot be read.
std::string head(const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return {};
    char buf[64];
    size_t n = std::fread(buf, 1, sizeof buf, f);
    std::fclose(f);
    return std::string(buf, n);
}

bool startswith(const std::string& s, const char* prefix)
{
    return s.compare(0, std::strlen(prefix), prefix) == 0;
}

// Whether a file could be decoded: known signatures must be present; other
// kinds only need to be non-empty.
bool plausible(const std::string& path)
{
    std::string h = head(path);
    if (h.empty()) return false;
    if (startswith(h, "MThd")) return true;
    if (startswith(h, "OggS")) return true;
    if (h.size() >= 12 && startswith(h, "RIFF") && h.compare(8, 4, "WAVE") == 0) return true;
    if (startswith(h, "Extended Module: ")) return true;
    std::string e = lowerext(path);
    if (e == "mid" || e == "bmd" || e == "ogg" || e == "wav" || e == "xm") return false;
    return true;
}
} // namespace

void nullmixerfailopen(bool fail) { nm.failnextopen = fail; }
std::vector<std::string>& nullmixercalls() { return nm.calls; }

void nullmixerfinish(int channel)
{
    if (channel < 0 || channel >= nm.channels || !nm.busy[channel]) return;
    nm.busy[channel] = false;
    if (channelnotify) channelnotify(channel);
}

namespace nullmixer {

bool open(int frequency, int outputchannels, int buffersamples, int effectchannels)
{
    note("open " + std::to_string(frequency) + " " + std::to_string(outputchannels) + " " +
         std::to_string(buffersamples) + " " + std::to_string(effectchannels));
    if (nm.failnextopen) {
        nm.lasterror = "no audio device (simulated)";
        return false;
    }
    nm.open = true;
    nm.channels = effectchannels < 0 ? 0 : (effectchannels > 32 ? 32 : effectchannels);
    nm.busy.fill(false);
    nm.musicvolume = 128;
    return true;
}

void close()
{
    if (!nm.open) return;
    note("close");
    nm.open = false;
    nm.musicloaded = nm.musicplaying = false;
    nm.chunks.clear();
    nm.busy.fill(false);
}

std::string error() { return nm.lasterror; }
std::string midiproblem() { return {}; }

bool loadmusic(const std::string& path)
{
    freemusic();
    note("loadmusic " + path);
    if (!nm.open || !plausible(path)) {
        nm.lasterror = "cannot decode " + path;
        return false;
    }
    nm.musicloaded = true;
    return true;
}

void freemusic()
{
    if (!nm.musicloaded) return;
    note("freemusic");
    nm.musicloaded = nm.musicplaying = false;
}

bool playmusic(int loops)
{
    note("playmusic " + std::to_string(loops));
    nm.musicplaying = nm.musicloaded;
    return nm.musicloaded;
}

void haltmusic()
{
    note("haltmusic");
    nm.musicplaying = false;
}

void resumemusic()
{
    note("resumemusic");
    nm.musicplaying = nm.musicloaded;
}

int musicvolume(int volume)
{
    int old = nm.musicvolume;
    if (volume >= 0) {
        nm.musicvolume = volume > 128 ? 128 : volume;
        note("musicvolume " + std::to_string(nm.musicvolume));
    }
    return old;
}

int loadchunk(const std::string& path)
{
    note("loadchunk " + path);
    if (!nm.open || !plausible(path)) {
        nm.lasterror = "cannot decode " + path;
        return 0;
    }
    int h = nm.nexthandle++;
    if (nm.nexthandle <= 0) nm.nexthandle = 1;
    nm.chunks[h] = path;
    return h;
}

void freechunk(int handle)
{
    auto it = nm.chunks.find(handle);
    if (it == nm.chunks.end()) return;
    note("freechunk " + it->second);
    nm.chunks.erase(it);
}

bool playchannel(int channel, int handle, int loops)
{
    note("playchannel " + std::to_string(channel) + " " + std::to_string(loops));
    if (channel < 0 || channel >= nm.channels || !nm.chunks.count(handle)) return false;
    nm.busy[channel] = true;
    return true;
}

void haltchannel(int channel)
{
    note("haltchannel " + std::to_string(channel));
    // The real mixer reports a halted channel as finished, from the caller's thread.
    nullmixerfinish(channel);
}

void pausechannel(int channel) { note("pausechannel " + std::to_string(channel)); }

void effectsvolume(int volume) { note("effectsvolume " + std::to_string(volume)); }

} // namespace nullmixer
} // namespace platform
