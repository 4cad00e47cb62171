// The audio layer's own state, shared by the music and the effect files.
#pragma once

#include <array>
#include <atomic>
#include <string>
#include <vector>

enum class AudioDevice { notyet, open, failed };

struct MusicState {
    AudioDevice device = AudioDevice::notyet;
    bool notifyregistered = false;
    int song = -1;
    bool loaded = false;
    int level = 8;            // music level 0..15 for MIDI songs
    int rawvolume = 128;      // mixer volume for other formats
    int rawlevel = 15;        // the level that produced rawvolume
    bool otherformat = false; // a song that is not MIDI is loaded
    int savedvolume = 0;
    bool savedread = false;
    std::vector<std::string> converted;
};

constexpr int sfxslotcount = 8;
constexpr long sfxsizelimit = 500000;

struct SfxSlot {
    bool loaded = false;
    int effect = -1;
    bool paused = false;
    // Cleared by the mixer's thread when the channel finishes: the one field
    // another thread touches.
    std::atomic<bool> playing{false};
    int sample = 0;           // mixer handle, 0 none
};

extern MusicState music;
extern std::array<SfxSlot, sfxslotcount> sfxslots;

void freesfxslots();
void sfxchannelfinished(int channel);
