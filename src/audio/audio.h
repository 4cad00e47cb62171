// Music and sound effects as the rest of the game asks for them.
#pragma once

void setupaudio();
void closeaudio();
int getmusicvolume();
void setmusicvolume(int volume);
void playsong(int song);   // song number, 0-based
void stopsong();
