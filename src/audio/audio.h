// Music and sound effects as the rest of the game asks for them. One song plays
// at a time, looping; up to 8 effects play on their own mixer channels. When
// the device is not open (or failed to open) every call here does nothing.
#pragma once

#include <string>

// The audio device: opened once, closed at exit (converted songs are deleted then).
void setupaudio();
void closeaudio();
bool audioisopen();

// Music level 0..15 (0 silent); MIDI songs play at mixer volume 8 * level + 8,
// other formats at their own raw volume set the same way.
int getmusicvolume();
void setmusicvolume(int volume);
// Moves the level one step at a time to target, 10 ms per step, both ends included.
void fademusic(int target);

void playsong(int song);   // song number, 0-based; the current song resumes instead
void loadsong(const std::string& path);
void stopsong();
void resumesong();
int currentsong();         // -1 when none

// Sound effects by number. A playing effect is never restarted; a paused one
// stays paused until stopsfx.
void playsfx(int effect, bool loop = false);
void stopsfx(int effect);
// Stops the effect and gives its slot back (a later play loads it again).
void freesfx(int effect);
void pausesfx(int effect);
bool sfxplaying(int effect);
