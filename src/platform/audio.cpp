// Chooses the mixer when the device opens: the null mixer in headless mode,
// SDL2_mixer otherwise. Every later call goes to the one that was opened.
#include "platform/audio.h"
#include "platform/audio_impl.h"
#include "platform/platform.h"

namespace platform {

void (*channelnotify)(int channel) = nullptr;
std::string soundfontsetting;

namespace {
bool usenull = true;   // nothing is opened: calls go to the harmless null mixer
}

#define VD_MIXER(call) (usenull ? nullmixer::call : sdlmixer::call)

bool mixeropen(int frequency, int outputchannels, int buffersamples, int effectchannels)
{
    usenull = headless();
    return VD_MIXER(open(frequency, outputchannels, buffersamples, effectchannels));
}

void mixerclose() { VD_MIXER(close()); }
std::string mixererror() { return VD_MIXER(error()); }
std::string mixermidiproblem() { return VD_MIXER(midiproblem()); }
void setsoundfont(const std::string& path) { soundfontsetting = path; }
bool mixerloadmusic(const std::string& path) { return VD_MIXER(loadmusic(path)); }
void mixerfreemusic() { VD_MIXER(freemusic()); }
bool mixerplaymusic(int loops) { return VD_MIXER(playmusic(loops)); }
void mixerhaltmusic() { VD_MIXER(haltmusic()); }
void mixerresumemusic() { VD_MIXER(resumemusic()); }
int mixermusicvolume(int volume) { return VD_MIXER(musicvolume(volume)); }
int mixerloadchunk(const std::string& path) { return VD_MIXER(loadchunk(path)); }
void mixerfreechunk(int handle) { VD_MIXER(freechunk(handle)); }
bool mixerplaychannel(int channel, int handle, int loops) { return VD_MIXER(playchannel(channel, handle, loops)); }
void mixerhaltchannel(int channel) { VD_MIXER(haltchannel(channel)); }
void mixerpausechannel(int channel) { VD_MIXER(pausechannel(channel)); }
void mixerchannelfinished(void (*notify)(int channel)) { channelnotify = notify; }

#undef VD_MIXER

} // namespace platform
