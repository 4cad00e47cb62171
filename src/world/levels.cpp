/*
 * Computes the experience curve by repeated rounding, statistics by a formula between two end
 * values, and a hero's levelmp row by dealing out points; the functions do not depend on one
 * another.
 */
#include "world/levels.h"

#include "state/gamestate.h"
#include "util/arith.h"

int32_t experiencefornextlevel(int level)
{
    double x = 30;
    for (int i = 0; i < level; ++i) {
        // Rounding at each step feeds the next one: levels 0, 1, 2 and 3 give 30, 41, 54 and 70.
        x = roundhalfeven(x * 1.2 + 5);
        if (x > 1000000) x = 1000000;
        if (x == 1000000) break;   // the cap holds from here on
    }
    return static_cast<int32_t>(x);
}

int32_t statatlevel(int level, int32_t low, int32_t high)
{
    if (level < 0) return 0;
    double L = level;
    // At level 99 the factor is 2.78 * 99 = 275.22, so the quotient is almost 1 and the result
    // reaches high; level 0 gives low.
    return roundhalfeven((L / 50 + 0.8) * L * (static_cast<double>(high) - low) / 275.222 + low + 0.1);
}

void recomputelevelmp(int slot, int level)
{
    if (slot < 0 || slot >= partysize) return;
    auto& mp = levelmp[static_cast<size_t>(slot)];
    mp.fill(0);
    if (level < 0) return;
    if (level > 10000) level = 10000;   // far past any real level; keeps the loop bounded
    int c = 0, w = 0;
    // Points go to entries 0..w, with w growing from 0 to 7 and then starting over. Level 3 deals
    // four points: three to entry 0 and one to entry 1.
    for (int i = 0; i <= level; ++i) {
        mp[static_cast<size_t>(c)] += 1;
        c += 1;
        if (c > w) {
            c = 0;
            w += 1;
        }
        if (w > 7) w = 0;
    }
}
