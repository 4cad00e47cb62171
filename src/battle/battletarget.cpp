// The hero's target cursor: which fighters the queued attack may pick, how
// the cursor moves (one target, spread to all, wandering, first, automatic)
// and the confirmation that uses the hero's turn.
#include "battle/battleview.h"

#include "battle/battle.h"
#include "battle/battlerecords.h"
#include "gfx/input.h"
#include "state/gamestate.h"
#include "state/random.h"

#include <cmath>

namespace {

bool pressed(int c) { return ctrl[static_cast<size_t>(c)] > 1; }

// queuedAttack holds the attack number plus one so that 0 can mean nothing queued; a stored 6 asks
// for attack 5.
const Attack& queued(Battle& b, int h) { return battleattack(b, b.queuedAttack[static_cast<size_t>(h)] - 1); }

// Takes back the hero's choice without touching readyMeter, ready or heromenu, so the hero keeps
// the turn and can choose again.
void dropattack(Battle& b, int h)
{
    const size_t i = static_cast<size_t>(h);
    b.queuedAttack[i] = 0;
    b.levelMPInUse[i] = 0;
    b.itemInUse[i] = -1;
    b.targeting = false;
    b.selectedTargets.fill(0);
    bview.spreadall = false;
}

// Searches upward from the place after from and wraps past 11 to 0. The last step looks at from
// itself, so a lone candidate is found again; an empty mask also gives from back.
int nextinmask(const Battle& b, int from)
{
    for (int n = 1; n <= fighters; ++n) {
        const int t = (from + n) % fighters;
        if (b.targetMask[static_cast<size_t>(t)]) return t;
    }
    return from;
}

} // namespace

void starttargeting(Battle& b, int h)
{
    const Attack& atk = queued(b, h);
    settargetmask(b, h, atk);
    bview.spreadall = false;
    if (!b.targeting) {
        // Nothing the attack could pick: the command menu is back, and the
        // attack is not left queued to fire at no one.
        dropattack(b, h);
        return;
    }
    // The autotarget bit wins over the attack's target setting, which is then not looked at.
    if (atk.bit(atkbit::autotarget)) {
        bview.targetmode = TargetMode::automatic;
        return;
    }
    switch (atk.word(atkword::targetsetting)) {
    case 1:
        bview.targetmode = TargetMode::all;
        b.selectedTargets = b.targetMask;
        break;
    case 2: bview.targetmode = TargetMode::spreadable; break;
    case 3: bview.targetmode = TargetMode::randomcursor; break;
    case 4: bview.targetmode = TargetMode::first; break;
    default: bview.targetmode = TargetMode::single; break;
    }
}

void runtargetselection(Battle& b, int h)
{
    // Cancelling comes before any mode is handled, so it works in automatic mode too. The keys are
    // cleared so that nothing reading ctrl later in the frame sees the same press.
    if (pressed(control::menu)) {
        dropattack(b, h);
        ctrl.fill(0);
        return;
    }
    if (bview.targetmode == TargetMode::automatic) {
        autotarget(b, h, queued(b, h));
        // The attack stays queued while the meter, the ready flag and the menu are reset: this is
        // what uses up the turn.
        b.readyMeter[static_cast<size_t>(h)] = 0;
        b.ready[static_cast<size_t>(h)] = 0;
        b.heromenu = -1;
        b.targeting = false;
        return;
    }
    bool any = false;
    for (int t = 0; t < fighters; ++t) any = any || b.targetMask[static_cast<size_t>(t)];
    if (!any) return;
    int& c = b.targetcursor;
    // A cursor on a fighter that is no longer a candidate moves on to the next one. With no valid
    // cursor the search starts from 11, so it looks at fighter 0 first.
    if (!isfighter(c) || !b.targetMask[static_cast<size_t>(c)]) c = nextinmask(b, isfighter(c) ? c : fighters - 1);
    switch (bview.targetmode) {
    case TargetMode::randomcursor:
        // Moves one or two candidates on every frame: a random 0.3 gives one step, 0.7 gives two.
        for (int n = static_cast<int>(std::floor(randomreal() * 2)) + 1; n > 0; --n) c = nextinmask(b, c);
        break;
    case TargetMode::first:
        confirmtargets(b, h);
        return;
    case TargetMode::single: case TargetMode::spreadable: {
        // Left or right folds a spread selection back to the single cursor. Clearing the keys
        // keeps the same press from also moving the cursor or confirming below.
        if (bview.spreadall && (pressed(control::left) || pressed(control::right))) {
            bview.spreadall = false;
            b.selectedTargets.fill(0);
            ctrl.fill(0);
            break;
        }
        if (bview.spreadall) break;
        static const int dirs[4][2] = {{control::up, 0}, {control::right, 1}, {control::down, 2}, {control::left, 3}};
        // Only the first pressed direction in table order acts, so up with right held moves up.
        for (const auto& d : dirs) {
            if (!pressed(d[0])) continue;
            const int t = nearesttarget(b, c, d[1]);
            if (t >= 0) {
                // With no target that way the cursor stays, except that left or right spreads a
                // spreadable attack over the whole mask.
                c = t;
            } else if ((d[1] == 1 || d[1] == 3) && bview.targetmode == TargetMode::spreadable) {
                bview.spreadall = true;
                b.selectedTargets = b.targetMask;
            }
            break;
        }
        break;
    }
    default: break;
    }
    // The spread flag is still set while confirmtargets runs and is dropped only afterwards.
    if (pressed(control::use)) {
        confirmtargets(b, h);
        bview.spreadall = false;
    }
}
