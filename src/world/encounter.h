// Random encounters: whether the party meets enemies at this frame, and
// which formation of the set under it.
#pragma once

#include <cstdint>

// The main loop's encounter step. Returns the formation to fight, or -1 when
// there is none (the countdown is running, encounters are off, no set under
// the leader, or the map's instead-of-battle script took the encounter). A
// check that finds a set starts a new countdown.
int encountercheck();
// The formation the search picks in set record words (word 0 frequency,
// words 1-20 formation + 1), moving on n + 1 occupied slots from the last.
int pickformation(const int32_t* set, int n);
