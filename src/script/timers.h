// Script timers: counting down, their text slots, and what an ended timer
// does in each mode (0 walkabout, 1 battle, 2 menus).
#pragma once

#include <string>

void ticktimers(int mode);
// Ticks the timers in mode; true when an ended timer asks to interrupt it.
bool timersinterrupt(int mode);
void rearmtimers();
// "%m:%S" style formatting of a count of seconds.
std::string formatduration(int seconds, const std::string& pattern);
