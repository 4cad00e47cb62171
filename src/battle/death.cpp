// Deaths: the dying effect starts, bosses take their followers with them,
// fallen fighters leave the turn order and the target lists, enemies spawn
// on death and pay their rewards.
#include "battle/battle.h"
#include "battle/battlerecords.h"

#include "world/levels.h"
#include "util/arith.h"
#include "state/gamestate.h"
#include "util/debuglog.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace {
// Spawns on death lower the current pass's count of beaten enemies.
int spawnedinpass = 0;
bool inpass = false;
}

bool occupiedslot(const Battle& b, int f)
{
    return isenemysprite(f) && b.formation[static_cast<size_t>(4 * (f - firstenemy))] > 0;
}

static bool inbattle(const Battle& b, int f)
{
    return isherosprite(f) ? partyslots[static_cast<size_t>(f)] > 0 : occupiedslot(b, f);
}

void startdying(Battle& b, int f)
{
    if (!inbattle(b, f)) return;
    const size_t i = static_cast<size_t>(f);
    if (b.stats.cur(f, bstat::hp) != 0 || b.dying[i] != 0) return;
    const BattlerSprite& s = b.sprite[i];
    if (enemybit(b, f, fbit::runsaway)) {
        b.fleeing[i] = 1;
        b.dying[i] = roundhalfeven((s.x + s.width) / 10.0);
    } else {
        b.dying[i] = harmcentre(0, s.width);   // roundhalfeven(width / 2) in whole numbers
    }
}

void bosscheck(Battle& b)
{
    // One look at every enemy finds both a standing boss and a standing
    // follower; only with a follower and no boss does anyone fall.
    // Both bits are in the fourth word of the fighter bits.
    static_assert(fbit::boss / 16 == 3 && fbit::withboss / 16 == 3);
    constexpr int32_t bossbit = 1 << (fbit::boss % 16), followerbit = 1 << (fbit::withboss % 16);
    bool follower = false;
    for (int f = firstenemy; f < fighters; ++f) {
        if (b.stats.cur(f, bstat::hp) <= 0) continue;
        const int32_t word = b.bits[static_cast<size_t>(f)][3];
        if (word & bossbit) return;
        follower = follower || (word & followerbit);
    }
    if (!follower) return;
    for (int f = firstenemy; f < fighters; ++f) {
        if (enemybit(b, f, fbit::withboss) && b.stats.cur(f, bstat::hp) > 0) {
            b.stats.cur(f, bstat::hp) = 0;
            startdying(b, f);
        }
    }
}

int enemypass(Battle& b)
{
    int beaten = 0;
    inpass = true;
    spawnedinpass = 0;
    for (int f = firstenemy; f < fighters; ++f) {
        // Only a fighter at 0 HP still in its slot falls: looked at here, so
        // that the standing and the gone cost no call.
        if (b.stats.cur(f, bstat::hp) == 0 && occupiedslot(b, f)) fallen(b, f);
        if (b.stats.cur(f, bstat::hp) == 0 || b.sprite[static_cast<size_t>(f)].ignoredForVictory) ++beaten;
    }
    inpass = false;
    return beaten - spawnedinpass;
}

void deathprocessing(Battle& b)
{
    for (int f = 0; f < fighters; ++f) startdying(b, f);
    deathpasses(b);
}

void deathpasses(Battle& b)
{
    bosscheck(b);
    if (enemypass(b) > 7) b.outcome = 1;
    int heroes = 0;
    for (int f = 0; f < herofighters; ++f) {
        if (b.stats.cur(f, bstat::hp) == 0) fallen(b, f);
        if (b.stats.cur(f, bstat::hp) == 0) ++heroes;
    }
    if (heroes == 4) b.outcome = 2;
}

int spawnenemies(Battle& b, int w, int n)
{
    if (w <= 0) return 0;
    int came = 0;
    for (int k = 0; k < n; ++k) {
        int slot = -1;
        for (int s = 0; s < enemyslots && slot < 0; ++s)
            if (b.formation[static_cast<size_t>(4 * s)] == 0) slot = s;
        if (slot < 0) break;   // no free slot: the rest cannot come either
        b.formation[static_cast<size_t>(4 * slot)] = w;
        loadenemyintoslot(b, slot);
        ++came;
    }
    if (inpass) spawnedinpass += came;
    return came;
}

void spawnonhit(Battle& b, int t)
{
    if (!occupiedslot(b, t)) return;
    // Only the elements of the attack in progress can spawn, in order: the
    // flags of the first eight (non-elemental, elements 0-6) are read as the
    // bytes of one word, a true flag being the byte 1, and only the set
    // ones are looked at.
    auto spawnfor = [&](int j) {
        const int32_t w = enemyword(b, t, enemyw::spawnhit + j);
        if (w > 0) spawnenemies(b, w, enemyword(b, t, enemyw::spawncount));
        return w > 0;
    };
    static_assert(sizeof(bool) == 1);
    uint64_t first8;
    std::memcpy(&first8, b.elements.data(), sizeof first8);
    for (; first8 != 0; first8 &= first8 - 1)
        if (spawnfor(std::countr_zero(first8) / 8)) return;
    if (b.elements[8]) spawnfor(8);
}

static void spawnondeath(Battle& b, int t)
{
    const size_t i = static_cast<size_t>(t);
    if (enemyword(b, t, enemyw::spawnnonelementaldeath) > 0 && b.elements[0]) {
        b.dying[i] = 1;
        int w = enemyword(b, t, enemyw::spawnnonelementaldeath);
        enemyword(b, t, enemyw::spawnnonelementaldeath) = 0;
        spawnenemies(b, w, enemyword(b, t, enemyw::spawncount));
    }
    if (enemyword(b, t, enemyw::spawndeath) > 0) {
        b.dying[i] = 1;
        int w = enemyword(b, t, enemyw::spawndeath);
        enemyword(b, t, enemyw::spawndeath) = 0;
        spawnenemies(b, w, enemyword(b, t, enemyw::spawncount));
    }
}

// Drops f from every target list; a fighter left with none but still holding
// a queued attack aims again.
static void untarget(Battle& b, int f)
{
    for (int a = 0; a < fighters; ++a) {
        if (isherosprite(a) && b.deadTargeting.get(a, f)) continue;
        auto& list = b.targets[static_cast<size_t>(a)];
        // Most lists never held f, and such a list is left as it is (the
        // places after its end are -1 already).
        int at = 0;
        while (at < 12 && list[static_cast<size_t>(at)] >= 0 && list[static_cast<size_t>(at)] != f) ++at;
        if (at == 12 || list[static_cast<size_t>(at)] < 0) continue;
        bool had = false;
        int n = 0;
        for (int k = 0; k < 12; ++k) {
            int t = list[static_cast<size_t>(k)];
            if (t < 0) break;
            if (t == f) { had = true; continue; }
            list[static_cast<size_t>(n++)] = t;
        }
        // The rest of the list ends it; written whole, without a branch per place.
        for (int k = 0; k < 12; ++k) list[static_cast<size_t>(k)] = k >= n ? -1 : list[static_cast<size_t>(k)];
        if (had && n == 0 && a != b.attacker && b.queuedAttack[static_cast<size_t>(a)] > 0) {
            const Attack& atk = battleattack(b, b.queuedAttack[static_cast<size_t>(a)] - 1);
            if (atk.valid()) autotarget(b, a, atk);
        }
    }
    b.targetMask[static_cast<size_t>(f)] = 0;
    b.selectedTargets[static_cast<size_t>(f)] = 0;
    if (b.targeting && b.targetcursor == f) {
        int next = f + 1;
        while (next < fighters && !b.targetMask[static_cast<size_t>(next)]) ++next;
        if (next >= fighters) b.targeting = false;
        else b.targetcursor = next;
    }
}

void fallen(Battle& b, int f)
{
    if (!isfighter(f) || b.stats.cur(f, bstat::hp) != 0 || !inbattle(b, f)) return;
    const size_t i = static_cast<size_t>(f);
    b.sprite[i].v = 0;
    b.ready[i] = 0;
    b.queuedAttack[i] = 0;
    b.sprite[i].d = 0;
    b.levelMPInUse[i] = 0;
    for (int k = 12; k < 18; ++k) b.stats.cur(f, k) = b.stats.max(f, k);
    if (b.heromenu == f) b.heromenu = -1;
    if (b.enemychoosing == f) b.enemychoosing = -1;
    if (isenemysprite(f)) {
        spawnondeath(b, f);
        collectrewards(b, f);
        b.formation[static_cast<size_t>(4 * (f - firstenemy))] = 0;
    }
    if (!(b.targeting && b.deadtargetsallowed)) untarget(b, f);
}
