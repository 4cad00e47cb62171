// Running away: holding the menu and run controls fills the run counter; past
// four frames each frame is a chance to escape while the heroes' meters drain.
#include "battle/battle.h"

#include "state/gamestate.h"
#include "state/random.h"

namespace {
// Undoes the walking pose that runaway gives the heroes; the counters are left to the caller.
void stopwalking(Battle& b)
{
    for (int h = 0; h < herofighters; ++h) {
        b.sprite[static_cast<size_t>(h)].d = 0;
        b.walkFlag[static_cast<size_t>(h)] = 0;
    }
}
}

// Two counters drive this: runcounter builds up to an escape, and fleecounter, once above zero,
// walks the heroes off until battleframe sees it pass 10 and exits.
void runaway(Battle& b, bool menupressed, bool runheld)
{
    int& c = b.runcounter;
    if (menupressed) ++c;
    if (c > 0 && c < 4 && !runheld) {
        c = 0;
        stopwalking(b);
    }
    // One living, visible enemy with noflee stops the attempt here, before the meters start to
    // drain.
    if (c == 4) {
        for (int f = firstenemy; f < fighters; ++f) {
            if (b.stats.cur(f, bstat::hp) > 0 && b.sprite[static_cast<size_t>(f)].v && enemybit(b, f, fbit::noflee)) {
                c = 0;
                b.cannotruntimer = 10;
                break;
            }
        }
    }
    if (c > 4) {
        for (int h = 0; h < herofighters; ++h) {
            const size_t i = static_cast<size_t>(h);
            if (b.stats.cur(h, bstat::hp) > 0) b.sprite[i].d = 1;
            b.walkFlag[i] = 1;
            b.queuedAttack[i] = 0;
            b.ready[i] = 0;
            // With speed 30 a meter of 100 falls to 40, then to 0.
            b.readyMeter[i] = std::max(b.readyMeter[i] - 2 * b.stats.cur(h, bstat::speed), 0);
        }
        if (!runheld) {
            c = 0;
            stopwalking(b);
        }
        // Speeds of dead enemies count too. With enemy speeds adding up to 100 and a counter of 5,
        // the draw must fall below 5/500, or 1 in 100; a larger counter improves the odds.
        double total = 400;
        for (int f = firstenemy; f < fighters; ++f) total += b.stats.cur(f, bstat::speed);
        if (randomreal() * total < c) {
            b.fleecounter = 1;
            c = 2;
            for (int h = 0; h < herofighters; ++h) {
                b.readyMeter[static_cast<size_t>(h)] = 0;
                b.ready[static_cast<size_t>(h)] = 0;
            }
        }
    }
    if (b.fleecounter > 0) {
        for (int h = 0; h < herofighters; ++h) {
            const size_t i = static_cast<size_t>(h);
            if (b.stats.cur(h, bstat::hp) > 0 && b.sprite[i].v) {
                // Renewed on each call, so updatesprites keeps moving the heroes by 6.
                b.sprite[i].moveX = 10;
                b.sprite[i].stepX = 6;
                b.walkFlag[i] = 1;
                b.sprite[i].d = 1;
            }
        }
        ++b.fleecounter;
    }
}
