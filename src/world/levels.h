// The level curves shared by hero joining, level-ups and shops.
#pragma once

#include <cstdint>

// Experience a hero of level L needs for the next level.
int32_t experiencefornextlevel(int level);
// A statistic at level L, given its value at level 0 and at level 99.
int32_t statatlevel(int level, int32_t low, int32_t high);
// Fills levelmp[slot] for a hero of the given level.
void recomputelevelmp(int slot, int level);
