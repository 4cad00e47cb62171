// The walkabout main loop: one iteration per frame while the party is on a map.
#pragma once

#include <string>

#include "world/walkabout.h"   // the walkabout state (walk) shared with the world steps

void walkabout();
void drawworld(int page);

// Script timers: mode 0 walkabout, 1 battle, 2 menus.
void ticktimers(int mode);
bool timersinterrupt(int mode);
void rearmtimers();
bool partydefeated();
// "%m:%S" style formatting of a count of seconds.
std::string formatduration(int seconds, const std::string& pattern);
