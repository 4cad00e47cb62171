// The walkabout's working state that the party, NPC, vehicle and text-box
// steps share with the main loop: the text box being shown, the NPC in use,
// the step flags, and the requests that only the main loop can carry out
// (a battle, a shop or inn, a door, a screen flash) because they need screens
// of their own.
#pragma once

#include "ui/widgets.h"

#include <array>
#include <cstdint>
#include <string>

struct TextBoxState {
    int box = -1;                          // record shown, -1 none
    std::array<std::string, 8> lines;      // codes already expanded
    std::array<int32_t, 21> cond{};        // the conditional block
    std::array<std::string, 2> answer;     // the two answers of a choice
    std::array<int32_t, 2> answertag{};
    int32_t options = 0;                   // bit 0 choice, 1 no box, 2 solid, 3 restore music
    std::array<int32_t, 7> extras{};       // position, shrink, colour, style, backdrop+1, song+1
    CursorList choice{{.count = 2}};       // the two answers: the cursor is the highlighted one
    int showing = 0;                       // 0 none; 8 just loaded down to 1 fully shown
    int restoresong = -1;                  // song playing before the box changed it, -1 none
    int typingsounds = 0;                  // typing sounds played for this box
};

// Work the main loop does for the world at its own step, because it needs a
// blocking screen or a map change. Each is "nothing" when at its default.
struct WorldRequests {
    int battle = -1;          // formation to fight (then preparemap as after a battle)
    int shop = -1;            // shop number to open
    int inn = -1;             // inn price (then heal on a stay)
    int harmflash = 0;        // colour to fill the visible page with and present at once
};

struct WalkState {
    TextBoxState box;
    int npcinuse = -1;        // NPC whose box is showing; it does not move
    int npcoldfacing = 0;     // its facing before it turned to the leader
    int npcsource = 0;        // 0 use key, 1 touched, 2 a script
    bool forcestepend = false;
    bool walkthrough = false; // F11: the party ignores walls and NPCs
    bool movedthisframe[4] = {false, false, false, false};
    int fadein = 0;           // fade-in countdown (the main loop's)
    int encountercountdown = 0;
    int lastformationslot = 0;   // 0-19, where the last encounter's search stopped
    bool afterbattle = false;
    WorldRequests req;

    // The main loop's own state.
    int mapnamecount = 0;     // frames the map name is still shown
    std::string mapnametext;
    std::string debugmessage; // shown at the bottom of the view
    int currentmap = 0;
    int previousmap = -1;     // -1 before the first map of a game
    int loadrequest = 0;      // saved-game slot + 1 to load at the next frame
    int frametoggle = 0;
    bool tagdebugger = false;
    int scriptdebugmode = 0;  // 0..2
    // Map transitions (doors, battles, loaded games).
    int battleresult = 0;
    bool samemap = false;
    bool keeptrail = false;
    int songtorestore = -1;
    int forceddoor = 0;       // door number + 1, 0 none
    // A short message over the view (quick save and load), and the frames
    // it still shows.
    std::string notice;
    int noticecount = 0;
};

extern WalkState walk;

// Clears everything above (new or loaded game).
void resetwalkabout();

// True while a text box is on screen.
inline bool textboxshowing() { return walk.box.showing > 0; }

// Shows a short message over the walkabout view for a second or two.
inline void shownotice(const std::string& text)
{
    walk.notice = text;
    walk.noticecount = 30;
}
