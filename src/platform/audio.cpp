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
// The player's own volumes, in percent, over what the game asks for. At 100
// the game's volumes reach the mixer unchanged.
int musicpercent = 100;
int soundpercent = 100;
int askedmusic = -1;   // the music volume last asked for, before the player's share
}

#define VD_MIXER(call) (usenull ? nullmixer::call : sdlmixer::call)

bool mixeropen(int frequency, int outputchannels, int buffersamples, int effectchannels)
{
    usenull = headless();
    askedmusic = -1;
    bool ok = VD_MIXER(open(frequency, outputchannels, buffersamples, effectchannels));
    if (ok && soundpercent != 100) VD_MIXER(effectsvolume(128 * soundpercent / 100));
    return ok;
}

void setplayervolumes(int music, int sound)
{
    musicpercent = music < 0 ? 0 : (music > 100 ? 100 : music);
    soundpercent = sound < 0 ? 0 : (sound > 100 ? 100 : sound);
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
int mixermusicvolume(int volume)
{
    if (musicpercent == 100) return VD_MIXER(musicvolume(volume));
    // Reads give back what was asked for, so that the game's own saving and
    // restoring of the volume does not shrink it by the player's share.
    int mixer = VD_MIXER(musicvolume(volume < 0 ? -1 : volume * musicpercent / 100));
    int old = askedmusic >= 0 ? askedmusic : mixer;
    if (volume >= 0) askedmusic = volume;
    return old;
}
int mixerloadchunk(const std::string& path) { return VD_MIXER(loadchunk(path)); }
void mixerfreechunk(int handle) { VD_MIXER(freechunk(handle)); }
bool mixerplaychannel(int channel, int handle, int loops) { return VD_MIXER(playchannel(channel, handle, loops)); }
void mixerhaltchannel(int channel) { VD_MIXER(haltchannel(channel)); }
void mixerpausechannel(int channel) { VD_MIXER(pausechannel(channel)); }
void mixerchannelfinished(void (*notify)(int channel)) { channelnotify = notify; }

#undef VD_MIXER

} // namespace platform
