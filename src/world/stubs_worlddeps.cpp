// PLACEHOLDER: stand-ins for the functions declared in world/worlddeps.h until
// the doors, encounters, hero joining, main loop, audio, maps and sprite
// drawing parts are merged. Delete this file when they are.
#include "world/worlddeps.h"

#include "core/gamestate.h"
#include "core/random.h"

#include <cmath>

void doortest(int) {}
int randomcountdown() { return static_cast<int>(std::floor(randomreal() * 120)) + 40; }
int foemapset(int, int) { return 0; }
int formationfrequency(int) { return 0; }
void addhero(int heroplusone, int slot)
{
    if (slot >= 0 && slot < partysize) partyslots[slot] = heroplusone;
}
bool partydefeated()
{
    for (int s = 0; s < 4; ++s)
        if (partyslots[s] > 0 && (herostats[s].cur[0] > 0 || herostats[s].max[0] < 1)) return false;
    return true;
}
void playsfx(int) {}
void refreshpage3() {}
void grabsprite(int32_t*, int, int, int, int, int, int, int) {}
void drawsprite(const int32_t*, int, int, const int32_t*, int, int, int, int, int, bool) {}
void recomputelevelmp(int, int) {}
