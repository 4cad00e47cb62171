// PLACEHOLDER: audio entry points until the mixer exists.
#include "audio/audio.h"

namespace { int volume = 0; }
void setupaudio() {}
void closeaudio() {}
int getmusicvolume() { return volume; }
void setmusicvolume(int v) { volume = v; }
void playsong(int) {}
void stopsong() {}
