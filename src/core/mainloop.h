// The walkabout main loop: one iteration per frame while the party is on a map.
#pragma once

#include <string>

// State the main loop owns; reset for each new or loaded game.
struct WalkaboutState {
    int fadeincount = 0;        // 0 none; 1 fade in at the end of this frame; more counts down
    int mapnamecount = 0;
    std::string mapnametext;
    std::string debugmessage;
    int currentmap = 0;
    int previousmap = -1;
    int encountercount = 0;
    int loadrequest = 0;        // saved-game slot + 1
    int frametoggle = 0;
    bool tagdebugger = false;
    int scriptdebugmode = 0;    // 0..2
    bool walkthroughwalls = false;
    bool forcestepend = false;
    // Map transitions (doors, battles, loaded games).
    bool afterbattle = false;
    int battleresult = 0;
    bool samemap = false;
    bool keeptrail = false;
    int songtorestore = -1;
    int forceddoor = 0;
};

extern WalkaboutState walk;

void walkabout();
void drawworld(int page);

// Script timers: mode 0 walkabout, 1 battle, 2 menus.
void ticktimers(int mode);
bool timersinterrupt(int mode);
void rearmtimers();
bool partydefeated();
// "%m:%S" style formatting of a count of seconds.
std::string formatduration(int seconds, const std::string& pattern);
