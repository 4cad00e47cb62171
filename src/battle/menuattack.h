// Attacks used from the item and spell menus on one hero outside battle.
#pragma once

#include "state/gamestate.h"

#include <array>

// user: a party slot, or -1 for the party's average; target: a party slot;
// attack: the attack number; targetcount: the heroes the attack is spread
// over (0 for one). Returns false when nothing was done (bad slot, no such
// attack, a stat out of range).
bool applymenuattack(int user, int target, int attack, int targetcount, std::array<HeroStats, partysize>& party);
