// The two mixers behind platform/audio.h. Only audio*.cpp include this.
#pragma once

#include <string>

namespace platform {

// Declares one set of mixer operations twice, once in each namespace, so that both mixers keep
// identical signatures and audio.cpp can pick one per call with a plain conditional expression. An
// operation added here therefore needs a definition in both mixers, with the same meaning for its
// results: loadchunk gives 0 on failure and handles from 1 up, and musicvolume returns the old
// volume and changes nothing when given a negative one. effectsvolume takes the mixer's 0 to 128
// scale, not percent: a player's share of 50 arrives as 128 * 50 / 100 = 64.
#define VD_MIXER_OPERATIONS                                                        \
    bool open(int frequency, int outputchannels, int buffersamples, int effectchannels); \
    void close();                                                                  \
    std::string error();                                                           \
    std::string midiproblem();                                                     \
    bool loadmusic(const std::string& path);                                       \
    void freemusic();                                                              \
    bool playmusic(int loops);                                                     \
    void haltmusic();                                                              \
    void resumemusic();                                                            \
    int musicvolume(int volume);                                                   \
    int loadchunk(const std::string& path);                                        \
    void freechunk(int handle);                                                    \
    bool playchannel(int channel, int handle, int loops);                          \
    void haltchannel(int channel);                                                 \
    void pausechannel(int channel);                                               \
    void effectsvolume(int volume);

namespace sdlmixer { VD_MIXER_OPERATIONS }
namespace nullmixer { VD_MIXER_OPERATIONS }

#undef VD_MIXER_OPERATIONS

// The registered channel-finished notification (shared by both mixers).
extern void (*channelnotify)(int channel);
// The configured SoundFont setting.
extern std::string soundfontsetting;

} // namespace platform
