// Automatic targeting: who an attack may hit, one target or all of them, by
// the attack's target class. Used by enemies, by hero attacks that aim
// themselves, after a target dies and for chained attacks.
#include "battle/battle.h"
#include "battle/battlerecords.h"

#include "state/gamestate.h"
#include "state/random.h"
#include "util/debuglog.h"

#include <algorithm>
#include <cmath>

namespace {

// Targets end up in b.targets, a list for each attacker where -1 marks an empty place. They get
// there by two routes: autotarget picks them from the attack's class, or settargetmask works out
// what may be chosen and runtargetselection, called repeatedly with the player's controls, moves a
// cursor until confirmtargets writes the list. Both routes clear the list first, so an attack that
// finds nobody leaves it empty. An attack marked automatic starts on the second route and is
// handed to the first.
int draw(int n) { return randomwhole(n); }
// Draws from the whole side, empty and fallen slots included, so the caller has to test the
// result.
int randomon(bool heroes) { return heroes ? draw(4) : firstenemy + draw(8); }

// The party slot is checked as well as the hit points, so an empty slot never counts as a hero.
bool anyherostanding(const Battle& b)
{
    for (int h = 0; h < herofighters; ++h)
        if (partyslots[static_cast<size_t>(h)] > 0 && b.stats.cur(h, bstat::hp) > 0) return true;
    return false;
}

// Joins the state of the target, present and alive, with the rule for who may aim at whom.
bool usable(const Battle& b, int a, int t) { return canbehit(b, t) && isvalidtarget(b, a, t); }

// The random classes write each candidate into the first place before they
// test it, so after a hundred failures the last candidate stays.
template <typename Draw, typename Ok> void tryrandom(Battle& b, int a, Draw drawone, Ok ok)
{
    auto& list = b.targets[static_cast<size_t>(a)];
    for (int n = 0; n < 100; ++n) {
        int t = drawone();
        // A negative draw means no candidate this time: it uses up a try but leaves the earlier
        // candidate in place.
        if (t < 0) continue;
        list[0] = t;
        if (ok(t)) return;
    }
}

} // namespace

// The fighter test comes first because it guards the array reads, so -1 may be passed in.
bool canbehit(const Battle& b, int t)
{
    return isfighter(t) && b.sprite[static_cast<size_t>(t)].v && b.stats.cur(t, bstat::hp) > 0;
}

// Tells only whether the pairing is allowed, not whether the target is alive. Heroes can be aimed
// at by anyone. An enemy is closed to heroes when untargetable, but closed to its own side when
// ignoredForVictory, so the same enemy can be open to one side and not to the other.
bool isvalidtarget(const Battle& b, int a, int t)
{
    if (isherosprite(t)) return true;
    if (!isenemysprite(t)) return false;
    const BattlerSprite& s = b.sprite[static_cast<size_t>(t)];
    if (isherosprite(a)) return !s.untargetable;
    return !s.ignoredForVictory;
}

int countpresentenemies(const Battle& b)
{
    int n = 0;
    for (int f = firstenemy; f < fighters; ++f) {
        const BattlerSprite& s = b.sprite[static_cast<size_t>(f)];
        if (b.stats.cur(f, bstat::hp) > 0 && s.v && !s.untargetable) ++n;
    }
    return n;
}

void cleartargets(Battle& b, int a)
{
    if (isfighter(a)) b.targets[static_cast<size_t>(a)].fill(-1);
}

void pickonetarget(Battle& b, int a, const Attack& atk)
{
    if (!isfighter(a)) return;
    cleartargets(b, a);
    // With no hero standing nothing is targeted, not even by an enemy that would aim at itself or
    // its own side.
    if (!anyherostanding(b)) return;
    const bool hero = isherosprite(a);
    auto& list = b.targets[static_cast<size_t>(a)];
    auto ok = [&](int t) { return usable(b, a, t); };
    const int cls = atk.word(atkword::targetclass);
    switch (cls) {
    // randomon(!hero) is the opposing side and randomon(hero), used below, the attacker's own.
    case 0: tryrandom(b, a, [&] { return randomon(!hero); }, ok); break;
    case 1: case 4: case 5:
        tryrandom(b, a, [&] {
            int t = randomon(hero);
            // Class 5 leaves the attacker out; a bounded number of draws keeps
            // a source of numbers that repeats from holding the battle.
            for (int n = 0; cls == 5 && t == a && n < 1000; ++n) t = randomon(hero);
            // If the draws still gave the attacker, -1 makes tryrandom skip this try, so class 5
            // never records the attacker.
            return cls == 5 && t == a ? -1 : t;
        }, ok);
        break;
    // Only the pairing is checked here, not whether the attacker is still present or alive.
    case 2: if (isvalidtarget(b, a, a)) list[0] = a; break;
    case 3: tryrandom(b, a, [&] { return draw(12); }, ok); break;
    case 6: {
        int r = b.revenge[static_cast<size_t>(a)];
        // There is one possible target and so no retry: if it has fallen or may not be hit, the
        // list stays empty.
        if (r >= 0 && ok(r)) list[0] = r;
        break;
    }
    case 7: case 8: case 9: {
        // previousTargets keeps two rows for each fighter, a and a + 12. Fighter 3 uses row 3 for
        // class 8 and row 15 for class 9, and with twelve fighters the two sets do not meet.
        const int row = cls == 9 ? a + 12 : a;
        auto bitset = [&](int t) { return cls == 7 ? b.hurtBy.get(a, t) : b.previousTargets.get(row, t); };
        // An empty row can give no target, so the hundred draws are skipped.
        if (cls == 7 ? b.hurtBy.empty(a) : b.previousTargets.empty(row)) break;
        for (int n = 0; n < 100; ++n) {
            int t = cls == 9 ? randomon(!hero) : draw(12);
            if (!bitset(t)) continue;
            // Written before the test, as in tryrandom: a remembered fighter that can no longer be
            // hit stays as the target if nothing better is drawn.
            list[0] = t;
            if (ok(t)) break;
        }
        break;
    }
    default: break;   // 10 has no automatic target; others were logged when the attack was read
    }
}

void pickeverytarget(Battle& b, int a, const Attack& atk)
{
    if (!isfighter(a)) return;
    cleartargets(b, a);
    if (!anyherostanding(b)) return;
    const bool hero = isherosprite(a);
    const int cls = atk.word(atkword::targetclass);
    // The list has just been cleared: each candidate takes the next place.
    // There are at most twelve candidates, one a fighter, and twelve places.
    auto& list = b.targets[static_cast<size_t>(a)];
    int n = 0;
    auto add = [&](int t) { list[static_cast<size_t>(n++)] = t; };
    switch (cls) {
    case 0:
        if (hero) {
            // usable() for a hero on an enemy: present, standing and not out of its reach.
            for (int t = firstenemy; t < fighters; ++t) {
                const BattlerSprite& s = b.sprite[static_cast<size_t>(t)];
                if (s.v && b.stats.cur(t, bstat::hp) > 0 && !s.untargetable) add(t);
            }
        } else {
            // canbehit is enough here, because isvalidtarget accepts any hero.
            for (int t = 0; t < herofighters; ++t) if (canbehit(b, t)) add(t);
        }
        break;
    case 1: case 4: case 5: case 10:
        if (!hero) {
            if (cls == 10) break;
            for (int t = firstenemy; t < fighters; ++t)
                if (usable(b, a, t) && !(cls == 5 && t == a)) add(t);
        } else {
            for (int t = 0; t < herofighters; ++t) {
                // Classes 4 and 10 ask only that the hero is visible, so fallen heroes are
                // included; classes 1 and 5 need hit points above zero.
                bool in = (cls == 4 || cls == 10) ? b.sprite[static_cast<size_t>(t)].v != 0 : canbehit(b, t);
                if (in && !(cls == 5 && t == a)) add(t);
            }
        }
        break;
    case 2: if (isvalidtarget(b, a, a)) list[0] = a; break;
    case 3: for (int t = 0; t < fighters; ++t) if (usable(b, a, t)) add(t); break;
    case 6: {
        int r = b.revenge[static_cast<size_t>(a)];
        if (r >= 0 && usable(b, a, r)) add(r);
        break;
    }
    case 7: for (int t = 0; t < fighters; ++t) if (b.hurtBy.get(a, t) && usable(b, a, t)) add(t); break;
    case 8: for (int t = 0; t < fighters; ++t) if (b.previousTargets.get(a, t) && usable(b, a, t)) add(t); break;
    // Unlike classes 7 and 8 this one uses canbehit alone, so the untargetable and
    // ignoredForVictory marks do not keep a remembered fighter out.
    case 9: for (int t = 0; t < fighters; ++t) if (b.previousTargets.get(a + 12, t) && canbehit(b, t)) add(t); break;
    default: break;
    }
}

void autotarget(Battle& b, int a, const Attack& atk)
{
    const int setting = atk.word(atkword::targetsetting);
    // Setting 2 takes all targets when a draw from 100 falls below 33, about one time in three.
    // The draw is made for that setting only, so other attacks use up no random number here.
    if (setting == 1 || (setting == 2 && draw(100) < 33)) pickeverytarget(b, a, atk);
    else pickonetarget(b, a, atk);
}

// Builds the mask in layers: the class opens places, then the attack's slot bits and the
// untargetable marks close some of them. The closing has to come after the switch, which would
// otherwise open them again. The cursor and the mode are settled last, from the finished mask.
void settargetmask(Battle& b, int h, const Attack& atk)
{
    if (!isherosprite(h)) return;
    b.targetMask.fill(0);
    b.selectedTargets.fill(0);
    cleartargets(b, h);
    b.targetcursor = 0;
    b.deadtargetsallowed = false;
    auto vis = [&](int t) { return b.sprite[static_cast<size_t>(t)].v ? 1 : 0; };
    const int cls = atk.word(atkword::targetclass);
    switch (cls) {
    case 0: for (int t = firstenemy; t < fighters; ++t) b.targetMask[static_cast<size_t>(t)] = vis(t); break;
    case 1: case 5:
        for (int t = 0; t < herofighters; ++t) b.targetMask[static_cast<size_t>(t)] = vis(t);
        if (cls == 5) b.targetMask[static_cast<size_t>(h)] = 0;
        break;
    case 2: b.targetMask[static_cast<size_t>(h)] = 1; break;
    case 3:
        for (int t = 0; t < fighters; ++t) b.targetMask[static_cast<size_t>(t)] = vis(t);
        // The cursor search further down only moves forward, so starting here puts the cursor on
        // an enemy.
        b.targetcursor = firstenemy;
        break;
    case 4: case 10:
        for (int t = 0; t < herofighters; ++t) {
            const bool hero = partyslots[static_cast<size_t>(t)] > 0;
            // Class 4 opens each filled slot, alive or not; class 10 only those whose hero has no
            // hit points left.
            b.targetMask[static_cast<size_t>(t)] = cls == 4 ? hero : hero && b.stats.cur(t, bstat::hp) == 0;
        }
        // confirmtargets reads this and marks the chosen pairs in deadTargeting.
        b.deadtargetsallowed = true;
        break;
    case 6: {
        const int r = b.revenge[static_cast<size_t>(h)];
        if (isfighter(r)) b.targetMask[static_cast<size_t>(r)] = vis(r);
        break;
    }
    case 7: case 8: case 9:
        for (int t = 0; t < fighters; ++t) {
            const bool in = cls == 7 ? b.hurtBy.get(h, t) : b.previousTargets.get(cls == 9 ? h + 12 : h, t);
            b.targetMask[static_cast<size_t>(t)] = in && vis(t);
        }
        break;
    default: break;
    }
    for (int k = 0; k < enemyslots; ++k)
        if (atk.bit(atkbit::noenemyslot0 + k)) b.targetMask[static_cast<size_t>(firstenemy + k)] = 0;
    for (int k = 0; k < herofighters; ++k)
        if (atk.bit(atkbit::noheroslot0 + k)) b.targetMask[static_cast<size_t>(k)] = 0;
    for (int t = firstenemy; t < fighters; ++t)
        if (b.sprite[static_cast<size_t>(t)].untargetable) b.targetMask[static_cast<size_t>(t)] = 0;
    while (b.targetcursor < fighters && !b.targetMask[static_cast<size_t>(b.targetcursor)]) ++b.targetcursor;
    // If the search ran off the end there is nothing to choose, and runtargetselection will return
    // at once.
    b.targeting = b.targetcursor < fighters;
    b.spreadall = false;
    using M = Battle::TargetMode;
    if (atk.bit(atkbit::autotarget)) {
        b.targetmode = M::automatic;
        return;
    }
    switch (atk.word(atkword::targetsetting)) {
    case 1:
        b.targetmode = M::all;
        // Everything is selected from the start, so the player only has to confirm. The mask must
        // be complete by now, as later changes to it would not reach this copy.
        b.selectedTargets = b.targetMask;
        break;
    case 2: b.targetmode = M::spreadable; break;
    case 3: b.targetmode = M::randomcursor; break;
    case 4: b.targetmode = M::first; break;
    default: b.targetmode = M::single; break;
    }
}

// Handles one round of input while b.targeting is set, and does nothing otherwise. Cancelling
// drops the queued attack but leaves the ready meter full, so the hero can choose again; a
// finished choice empties it.
void runtargetselection(Battle& b, int h, TargetControls c)
{
    if (!isherosprite(h) || !b.targeting) return;
    using M = Battle::TargetMode;
    const size_t hi = static_cast<size_t>(h);
    if (c.cancel) {
        b.queuedAttack[hi] = 0;
        b.targeting = false;
        return;
    }
    if (b.targetmode == M::automatic) {
        // queuedAttack holds the attack number plus one, with 0 for none.
        const Attack& atk = battleattack(b, b.queuedAttack[hi] - 1);
        autotarget(b, h, atk);
        b.readyMeter[hi] = 0;
        b.ready[hi] = 0;
        if (b.heromenu == h) b.heromenu = -1;
        b.targeting = false;
        return;
    }
    bool any = false;
    for (int t = 0; t < fighters; ++t) any = any || b.targetMask[static_cast<size_t>(t)];
    // Needed by the random cursor below: with an empty mask its inner loop would never end.
    if (!any) return;
    if (b.targetmode == M::randomcursor) {
        // Moves one or two places through the allowed targets, wrapping at the end. With only two
        // allowed, two steps bring the cursor back to where it was.
        const int steps = static_cast<int>(std::floor(randomreal() * 2)) + 1;
        for (int n = 0; n < steps; ++n) {
            int t = b.targetcursor;
            do t = (t + 1) % fighters;
            while (!b.targetMask[static_cast<size_t>(t)]);
            b.targetcursor = t;
        }
    } else if (b.targetmode == M::first) {
        // This mode does not wait for the use key: the first allowed target is taken at once.
        confirmtargets(b, h);
        return;
    } else {
        if (b.spreadall && (c.left || c.right)) {
            b.spreadall = false;
            b.selectedTargets.fill(0);
            c = TargetControls{};   // the press only undoes the spread
        }
        if ((b.targetmode == M::single || b.targetmode == M::spreadable) && !b.spreadall) {
            // One direction counts for each call; when several are held, up wins, then right, down
            // and left.
            const int dir = c.up ? 0 : c.right ? 1 : c.down ? 2 : c.left ? 3 : -1;
            if (dir >= 0) {
                const int next = nearesttarget(b, b.targetcursor, dir);
                if (next >= 0) {
                    b.targetcursor = next;
                } else if ((dir == 1 || dir == 3) && b.targetmode == M::spreadable) {
                    // Left or right with nobody further that way spreads the attack over all
                    // allowed targets. Up and down never do.
                    b.spreadall = true;
                    b.selectedTargets = b.targetMask;
                }
            }
        }
    }
    // Checked after the cursor has moved, so a move and a confirm in the same call take the new
    // target.
    if (c.use) confirmtargets(b, h);
}

// Measures along one axis and ignores the other. Directions 0 to 3 are up, right, down and left,
// and sign makes the wanted way positive. From x = 240 going right, targets at 248 and 264 are 8
// and 24 away, so the one at 248 is chosen; going left both are negative and -1 is returned.
int nearesttarget(const Battle& b, int from, int direction)
{
    if (!isfighter(from)) return -1;
    const bool xaxis = direction == 1 || direction == 3;
    const int sign = (direction == 1 || direction == 2) ? 1 : -1;
    auto coord = [&](int t) { return xaxis ? b.sprite[static_cast<size_t>(t)].x : b.sprite[static_cast<size_t>(t)].y; };
    const int here = coord(from);
    int best = -1;
    int64_t bestdist = 0;
    for (int t = 0; t < fighters; ++t) {
        if (!b.targetMask[static_cast<size_t>(t)] || t == from) continue;
        const int64_t dist = (static_cast<int64_t>(coord(t)) - here) * sign;
        // This also passes over a target at the same coordinate, which lies in neither direction.
        if (dist <= 0) continue;
        if (best < 0 || dist < bestdist) {   // strictly nearer: a tie keeps the lower index
            best = t;
            bestdist = dist;
        }
    }
    return best;
}

// Adds the fighter under the cursor to those already selected and writes them to the hero's list
// in index order, without gaps. It then empties the ready meter and closes the menu, which ends
// the hero's turn to choose.
void confirmtargets(Battle& b, int h)
{
    if (!isherosprite(h)) return;
    if (isfighter(b.targetcursor)) b.selectedTargets[static_cast<size_t>(b.targetcursor)] = 1;
    cleartargets(b, h);
    int n = 0;
    for (int t = 0; t < fighters; ++t) {
        if (!b.selectedTargets[static_cast<size_t>(t)]) continue;
        b.targets[static_cast<size_t>(h)][static_cast<size_t>(n++)] = t;
        if (b.deadtargetsallowed) b.deadTargeting.set(h, t, true);
    }
    b.readyMeter[static_cast<size_t>(h)] = 0;
    b.ready[static_cast<size_t>(h)] = 0;
    if (b.heromenu == h) b.heromenu = -1;
    b.targeting = false;
}
