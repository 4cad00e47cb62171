// The 8 sound-effect slots; slot i plays on mixer channel i.
#include "audio/audio.h"
#include "audio/audiostate.h"
#include "audio/musicformat.h"

#include "platform/audio.h"
#include "util/debuglog.h"

#include <filesystem>

std::array<SfxSlot, sfxslotcount> sfxslots;

namespace {
bool isopen() { return music.device == AudioDevice::open; }

int findslot(int effect)
{
    for (int i = 0; i < sfxslotcount; ++i)
        if (sfxslots[i].loaded && sfxslots[i].effect == effect) return i;
    return -1;
}

// Returns a slot to its empty state. Handle 0 means no sample, so clearing an empty slot frees
// nothing.
void clearslot(SfxSlot& s)
{
    if (s.sample) platform::mixerfreechunk(s.sample);
    s.sample = 0;
    s.loaded = false;
    s.effect = -1;
    s.paused = false;
    s.playing = false;
}

// Loads effect n into a slot; the slot number, or -1.
int loadsfx(int n)
{
    std::string path = findsfxfile(n);
    if (path.empty()) return -1;
    std::error_code ec;
    auto size = std::filesystem::file_size(path, ec);
    if (ec) return -1;
    // The size is tested before loading, so an oversized file never reaches the mixer.
    if (size > static_cast<std::uintmax_t>(sfxsizelimit)) {
        debuglog("Sound effect file too large (>500k): " + path);
        return -1;
    }
    int sample = platform::mixerloadchunk(path);
    if (!sample) {
        debuglog("Could not load sound effect " + path);
        return -1;
    }
    int slot = -1;
    for (int i = 0; i < sfxslotcount && slot < 0; ++i)
        if (!sfxslots[i].loaded) slot = i;
    // With no empty slot left, the first one neither playing nor paused gives up its effect. If
    // all are busy, the new sample is freed again and the load fails.
    for (int i = 0; i < sfxslotcount && slot < 0; ++i)
        if (!sfxslots[i].playing && !sfxslots[i].paused) slot = i;
    if (slot < 0) {
        platform::mixerfreechunk(sample);
        return -1;
    }
    SfxSlot& s = sfxslots[slot];
    clearslot(s);
    s.loaded = true;
    s.effect = n;
    s.sample = sample;
    return slot;
}
} // namespace

// The mixer calls this when a channel ends. It clears just the flag; the sample stays loaded, so
// the next playsfx needs no file.
void sfxchannelfinished(int channel)
{
    if (channel >= 0 && channel < sfxslotcount) sfxslots[channel].playing.store(false);
}

void freesfxslots()
{
    for (auto& s : sfxslots) clearslot(s);
}

void playsfx(int n, bool loop)
{
    if (!isopen()) return;
    int slot = findslot(n);
    if (slot < 0) slot = loadsfx(n);
    if (slot < 0) return;
    SfxSlot& s = sfxslots[slot];
    if (!s.sample || s.playing) return;
    // Marked before the mixer starts it, so a very short sample that ends at
    // once cannot leave the slot marked playing.
    s.playing = true;
    // A failed start takes the mark back; otherwise the slot would count as busy with no channel
    // end to clear it.
    if (!platform::mixerplaychannel(slot, s.sample, loop ? -1 : 0)) s.playing = false;
}

void stopsfx(int n)
{
    if (!isopen()) return;
    int slot = findslot(n);
    if (slot < 0 || !sfxslots[slot].playing) return;
    platform::mixerhaltchannel(slot);
    sfxslots[slot].playing = false;
    sfxslots[slot].paused = false;
}

void freesfx(int n)
{
    int slot = findslot(n);
    if (slot < 0) return;
    // The channel is halted before clearslot frees the sample it plays from.
    if (sfxslots[slot].playing) platform::mixerhaltchannel(slot);
    clearslot(sfxslots[slot]);
}

void pausesfx(int n)
{
    if (!isopen()) return;
    int slot = findslot(n);
    if (slot < 0 || !sfxslots[slot].playing || sfxslots[slot].paused) return;
    // playing stays set during a pause, so stopsfx still acts on the slot and sfxplaying still
    // reports true.
    sfxslots[slot].paused = true;
    platform::mixerpausechannel(slot);
}

bool sfxplaying(int n)
{
    int slot = findslot(n);
    return slot >= 0 && sfxslots[slot].playing;
}
