// An enemy's turn: which of its three attack lists applies, a random attack
// from it, the MP check, spawning when alone, and its targets.
#include "battle/battle.h"
#include "battle/battlerecords.h"

#include "state/random.h"

#include <algorithm>
#include <cmath>

namespace {
bool listhasattack(const Battle& b, int e, int list)
{
    for (int k = 0; k < 5; ++k)
        if (enemyword(b, e, enemyw::attacks + 5 * list + k) > 0) return true;
    return false;
}
}

void chooseenemyaction(Battle& b, int e)
{
    if (!isenemysprite(e)) return;
    const size_t i = static_cast<size_t>(e);
    const bool desperate = b.stats.cur(e, bstat::hp) < b.stats.max(e, bstat::hp) / 5.0;
    int list = desperate ? 1 : 0;
    if (countpresentenemies(b) == 1) list = 2;
    if (list == 2 && enemyword(b, e, enemyw::spawnalone) > 0) spawnenemies(b, enemyword(b, e, enemyw::spawnalone), enemyword(b, e, enemyw::spawncount));
    if (!listhasattack(b, e, list)) list = desperate && listhasattack(b, e, 1) ? 1 : 0;
    if (listhasattack(b, e, list)) {
        int32_t pick = 0;
        for (int n = 0; n < 1000 && pick <= 0; ++n)
            pick = enemyword(b, e, enemyw::attacks + 5 * list + static_cast<int>(std::floor(randomreal() * 5)));
        // A source of numbers that keeps landing on empty words cannot hold
        // the battle: the first attack of the list is taken.
        for (int k = 0; k < 5 && pick <= 0; ++k) pick = enemyword(b, e, enemyw::attacks + 5 * list + k);
        const Attack& atk = battleattack(b, pick - 1);
        if (atk.valid()) {
            b.queuedAttack[i] = pick;
            b.delay[i] = atk.word(atkword::delay);
            autotarget(b, e, atk);
            if (b.stats.cur(e, bstat::mp) < atk.word(atkword::mpcost)) b.queuedAttack[i] = 0;
        }
    }
    if (b.queuedAttack[i] > 0 || enemybit(b, e, fbit::turnused)) {
        b.ready[i] = 0;
        b.readyMeter[i] = 0;
    }
    b.enemychoosing = -1;
}
