// The main menu and the screens it opens. Each runs on the screen runner
// until it is closed; the walking map behind it is drawn through menuhooks.
#pragma once

#include <cstdint>
#include <vector>

// Set by the main loop at start-up: the walking map drawn as the menus'
// backdrop.
struct MenuHooks {
    void (*backdrop)(int page) = nullptr;
};
extern MenuHooks menuhooks;

// The main menu over the walking map, until it is closed. Afterwards the
// caller updates the item tags and the NPCs' visibility.
void mainmenu();
// The entry codes of the main menu in display order, without the entries
// the current map removes (gmap 2 and 3).
std::vector<int> mainmenucodes();
// Height of the main menu's box for a number of entries.
inline int mainmenuheight(int entries) { return 10 * (entries - 1) + 20; }

// A hero of the active party: its slot, or -1 when cancelled. Without
// alwaysask a party of one is chosen at once.
int pickhero(int prompttext, const char* deflt, bool alwaysask);
// Sets quittotitle to 1 (yes) or 0.
void quitconfirm();
// The order screen (active row only) or, in team mode, the team screen.
void teamscreen(bool teammode);
void mapoverview();
// The item screen: 0, or a text box the caller shows.
int itemmenu();
void equipmenu(int slot);
void spellmenu(int slot);
void statusscreen(int slot);
// The debug word editor on size words of an array, indices 0..highest
// (within the size).
void debugwordeditor(int32_t* words, int size, int highest, const char* title);
