// The mixer seen from the game: one song at a time and numbered effect
// channels. Real mode goes to SDL2_mixer on SDL's audio subsystem; headless
// mode goes to the null mixer, which plays nothing and records every call as
// one line of text so tests can check what the game asked for.
#pragma once

#include <string>
#include <vector>

namespace platform {

// Starts SDL's audio subsystem (when nobody else has) and opens the mixer with
// the given sample rate, channels, buffer size and number of effect channels.
// Never touches video. False on failure; mixererror() tells why.
bool mixeropen(int frequency, int outputchannels, int buffersamples, int effectchannels);
// The player's own music and sound-effect volumes, 0 to 100 percent of what
// the game asks for (its settings); effects take theirs at the next mixeropen.
void setplayervolumes(int music, int sound);
// Closes the mixer and stops the audio subsystem if mixeropen started it.
void mixerclose();
std::string mixererror();
// Empty when MIDI songs can sound; otherwise why they cannot (valid after mixeropen).
std::string mixermidiproblem();
// The SoundFont handed to the MIDI synthesiser. A setting made here wins over
// the search under /usr/share/sounds/sf2; the SDL_SOUNDFONTS environment
// variable wins over both. Takes effect at the next mixeropen.
void setsoundfont(const std::string& path);
// The SoundFont that mixeropen would use (empty when none is known).
std::string chosensoundfont();

// Music: one loaded song.
bool mixerloadmusic(const std::string& path);   // frees any earlier song first
void mixerfreemusic();
bool mixerplaymusic(int loops);                 // -1 repeats without end
void mixerhaltmusic();
void mixerresumemusic();                        // resumes, or restarts halted music
int mixermusicvolume(int volume);               // 0..128; -1 only reads; returns the old value

// Effects: samples by handle (0 is none), played on numbered channels.
int mixerloadchunk(const std::string& path);
void mixerfreechunk(int handle);
bool mixerplaychannel(int channel, int handle, int loops);  // loops -1: without end
void mixerhaltchannel(int channel);
void mixerpausechannel(int channel);
// Called from the mixer's own thread when a channel finishes or is halted.
void mixerchannelfinished(void (*notify)(int channel));

// The null mixer's record of calls, oldest first, and a way for tests to end
// a channel as the mixer thread would.
std::vector<std::string>& nullmixercalls();
void nullmixerfinish(int channel);
// Makes the next null mixeropen fail (tests of a machine without sound).
void nullmixerfailopen(bool fail);

} // namespace platform
