// A hero's chosen action: the queued attack with its delay and targets, and
// whether a spell can be cast now.
#include "battle/battle.h"
#include "battle/battlerecords.h"

#include "state/gamestate.h"
#include "world/inventory.h"

// Takes the attack number plus one, as queuedAttack stores it. An invalid attack empties the
// queue, which callers can test for.
void queueheroattack(Battle& b, int h, int attackplusone)
{
    if (!isherosprite(h)) return;
    const size_t i = static_cast<size_t>(h);
    const Attack& atk = battleattack(b, attackplusone - 1);
    if (!atk.valid()) {
        b.queuedAttack[i] = 0;
        return;
    }
    b.queuedAttack[i] = attackplusone;
    // The delay is at least 1, even for an attack whose record says 0.
    b.delay[i] = std::max(atk.word(atkword::delay), 1);
}

void herocommand(Battle& b, int h, int attackplusone, const std::vector<int>& targets)
{
    if (!isherosprite(h)) return;
    const size_t i = static_cast<size_t>(h);
    queueheroattack(b, h, attackplusone);
    // Leaving here, before targets and meters are touched, lets a hero given an invalid attack
    // keep the turn.
    if (b.queuedAttack[i] == 0) return;
    cleartargets(b, h);
    if (targets.empty()) {
        autotarget(b, h, battleattack(b, attackplusone - 1));
    } else {
        int n = 0;
        // Numbers that are no fighter are skipped. At most 12 of the list's 13 places are filled,
        // which leaves room for the -1 that ends it.
        for (int t : targets)
            if (isfighter(t) && n < 12) b.targets[i][static_cast<size_t>(n++)] = t;
    }
    b.readyMeter[i] = 0;
    b.ready[i] = 0;
    if (b.heromenu == h) b.heromenu = -1;
    b.listopen = false;
    b.targeting = false;
}

// Checks only, and pays nothing. Plain MP is tested for every list type; type 1 also needs at
// least one level MP at a level from 0 to 7.
bool canusespell(Battle& b, int spell, int h, int listtype, int level)
{
    if (spell < 0 || !isherosprite(h)) return false;
    const Attack& atk = battleattack(b, spell);
    if (!atk.valid()) return false;
    if (atk.bit(atkbit::mutedcannot) && statusinforce(b, h, bstat::mute)) return false;
    if (b.stats.cur(h, bstat::mp) - focuscost(atk.word(atkword::mpcost), b.stats.cur(h, bstat::focus)) < 0) return false;
    if (listtype == 1 && (level < 0 || level > 7 || levelmp[static_cast<size_t>(h)][static_cast<size_t>(level)] < 1)) return false;
    // Three pairs of item and count; the item is stored plus one, so 0 means no cost. A pair 8, 2
    // needs two of item 7.
    for (int c = 0; c < 3; ++c) {
        const int item = atk.word(atkword::itemcost + 2 * c) - 1;
        const int count = atk.word(atkword::itemcost + 2 * c + 1);
        if (item >= 0 && countitem(item) < count) return false;
    }
    return true;
}
