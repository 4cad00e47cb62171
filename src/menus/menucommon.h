// Pieces the menu screens share: sounds, the heroes' walkabout frames, item
// and attack records read once with their indices checked, and the target
// rules of items and spells used outside battle.
#pragma once

#include "state/gamestate.h"

#include <array>
#include <string>

// gen words 173-175 hold a sound effect + 1 (0 none).
void menusound(int genword);
inline void acceptsound() { menusound(genword::sfxaccept); }
inline void cancelsound() { menusound(genword::sfxcancel); }
inline void cursorsound() { menusound(genword::sfxcursor); }

// Whether party slot s holds a hero (slots outside 0..40 never do).
bool hashero(int s);
// The previous (dir -1) or next (dir 1) active slot holding a hero, wrapping
// over 0..3; from itself when it is the only one.
int nexthero(int from, int dir);
int firsthero();
int activeheroes();

// Draws the walkabout frame of the hero in active slot s (its sprites are
// staged in page 2, hero n at row 5n, n counting occupied slots).
void drawheroframe(int slot, int frame, int x, int y, int page);

// An item record (0-based); all zero, with one debug-log line, for an item
// number out of range or one the game lacks.
using ItemRecord = std::array<int32_t, 100>;
ItemRecord readitem(int item, const char* who);
// The item's name, at most 8 characters.
std::string itemname(int item);

// Target rules of an attack used outside battle (the attack's word 3).
struct TargetRules {
    bool living = true, dead = false;
};
TargetRules targetrules(int32_t word3);
bool validtarget(int slot, TargetRules r);
// The next valid target from `from` going dir, trying at most four slots;
// `from` when none.
int steptarget(int from, int dir, TargetRules r);
int counttargets(TargetRules r);

// The text of a current/maximum pair: plain absolute values joined by "/".
std::string curmax(int32_t cur, int32_t max);
// The statistic names, global texts 0..40.
std::string statname(int k);

// After a screen: the controls that opened it are no longer new presses.
void clearcontrols(int from, int to);
