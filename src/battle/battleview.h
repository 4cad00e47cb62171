// What the battle screen keeps beside the rules' Battle record: the sprite
// palettes, the backdrop, the animation's effect frames, the open hero menu
// and the target cursor's mode. One battle runs at a time, so it is one
// record (bview), reset by runbattle.
#pragma once

#include "battle/battlestate.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Page-3 rows the battle's sprite sets are kept at.
namespace battlerow {
constexpr int hero0 = 0;        // + 16 per hero slot
constexpr int enemy0 = 64;      // + 10 per enemy slot
constexpr int effect = 144;
constexpr int weapon = 156;
}
// 16-colour palette slots (8 words each).
namespace battlepal {
constexpr int hero0 = 40, enemy0 = 44, weapon = 52, effect = 53, slots = 54;
}

// Which list of the open hero menu is shown.
enum class HeroList { none, spells, items };

// How the running target selection moves its cursor.
enum class TargetMode { single, spreadable, all, randomcursor, first, automatic };

struct HeroMenuState {
    int row = 0;                  // command-menu cursor
    int lastrow = 0;              // rows 0..lastrow are shown
    std::array<std::string, 6> captions;
    HeroList list = HeroList::none;
    int listnumber = 0;           // spell list 0-3
    int listtype = 0;             // 0 MP, 1 level MP, 2 random
    int spellcursor = 0;          // 0-23, 24 the cancel row
    int itemcursor = 0, itemtop = 0;
    std::array<int, 24> spell{};  // attack numbers, -1 empty
    std::array<std::string, 24> spellname, spelldesc, spellcost;
    std::array<bool, 24> spellusable{};
};

struct BattleView {
    std::array<int32_t, 8 * battlepal::slots + 1> palettes{};
    int backdrop = 0;             // the screen shown now
    int backdroptick = 0;
    std::array<int32_t, enemyslots> loadedenemy{};   // formation word of the set staged per slot
    // Effect sprites: their frame sequence and place in it (-1 none).
    std::vector<int> effectcycle;
    std::array<int, 12> effectstep{};
    int framecycle = 0;           // attack word 2 of the attack in progress
    // Command menus, one per hero (built at set-up), and the open list.
    std::array<HeroMenuState, herofighters> menu;
    TargetMode targetmode = TargetMode::single;
    bool spreadall = false;       // the spread selection covers every candidate
    int songbefore = -1;          // the song playing before the fight
    int formationsong = -1;       // formation word 33
    bool victorysong = false;     // the end screens have started the victory song
    int itemshown = -1;           // found-items entry already put in the inventory
    int menufor = -1;             // the hero whose menu state is current
};
extern BattleView bview;

// ---------------------------------------------------------------- display (battledisplay.cpp)
// Stages sprite sets: hero slot i, enemy slot s (from its record words), the
// effect picture of an attack, the weapon of hero h. Missing sets leave the
// rows blank, with a debug-log line from the loader.
void loadherobattlesprite(int i);
void loadenemybattlesprite(Battle& b, int s);
void loadeffectsprite(const Attack& atk);
void loadweaponsprite(int h);
void loadbackdrop(int screen);
// Poses, dissolves and effect frames of one frame.
void updateposes(Battle& b);
void drawbattlers(Battle& b, int page);
void drawinterface(Battle& b, int page);
void drawdebug(const Battle& b, int page);
void drawmessages(Battle& b, int page);

// ---------------------------------------------------------------- animation (battleanim.cpp)
void buildanimation(Battle& b);
void stepanimation(Battle& b);

// ---------------------------------------------------------------- hero menus (battlemenu.cpp)
void buildheromenu(Battle& b, int h);
void runheromenus(Battle& b);
void runcommandmenu(Battle& b, int h);
void runspelllist(Battle& b, int h);
void runitemlist(Battle& b, int h);
// The item list's cursor c and first shown slot f after one frame's keys.
struct ItemKeys {
    bool up = false, down = false, left = false, right = false, pageup = false, pagedown = false;
};
void moveitemcursor(int& c, int& f, const ItemKeys& keys);
void drawheromenu(const Battle& b, int page);
// Starts target selection for h's queued attack (settargetmask and the mode).
void starttargeting(Battle& b, int h);
void runtargetselection(Battle& b, int h);

// ---------------------------------------------------------------- end screens (battleend.cpp)
void runendscreens(Battle& b);
