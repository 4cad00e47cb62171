// The time gauge: ready meters filling with Speed, delays counting down,
// poison and regeneration on their tick counters, stun and mute wearing off
// once a second on the battle clock.
#include "battle/battle.h"

#include "world/levels.h"
#include "util/arith.h"
#include "state/gamestate.h"
#include "state/random.h"

// Moves battle time forward for the fighters, one call of runtimegauge per frame without an
// attacker. Delays, poison, regeneration and ready meters go by frames, while mute and stun
// recover by the clock in b.now. timefrozen halts all of it during menus if the options ask for
// it, but not once no enemy is present. Poison and regeneration act through statushit, followed at
// once by deathprocessing.
bool timefrozen(const Battle& b)
{
    if (countpresentenemies(b) == 0) return false;
    return (b.listopen && genbit(genword::options, optionbit::pausespell)) ||
           (b.heromenu >= 0 && genbit(genword::options, optionbit::pauseanymenu));
}

// A positive amount harms and a negative one heals, shown with a plus: -12 appears as "+12". The
// cap limits harm only. The sum is done in 64 bits and HP stays between 0 and its maximum.
void statushit(Battle& b, int f, int32_t amount)
{
    if (!isfighter(f)) return;
    const int32_t cap = gen[63];
    if (cap > 0) amount = std::min(amount, cap);
    harmat(b, f, amount < 0 ? "+" + std::to_string(-static_cast<int64_t>(amount)) : std::to_string(amount));
    const int64_t hp = static_cast<int64_t>(b.stats.cur(f, bstat::hp)) - amount;
    b.stats.cur(f, bstat::hp) = static_cast<int32_t>(std::clamp<int64_t>(hp, 0, std::max(b.stats.max(f, bstat::hp), 0)));
}

void runtimegauge(Battle& b)
{
    if (b.fleecounter == 1 || timefrozen(b)) return;
    for (int f = 0; f < fighters; ++f) {
        const size_t i = static_cast<size_t>(f);
        if (f != b.heromenu) b.delay[i] = std::max(b.delay[i] - 1, 0);
        for (int k = 0; k < 2; ++k) {
            const int entry = k == 0 ? bstat::poison : bstat::regen;
            // The strength is how far the stat lies below its maximum; a full stat means no
            // effect.
            const int32_t s = b.stats.max(f, entry) - b.stats.cur(f, entry);
            if (s <= 0) continue;
            int32_t& tick = b.statusTick[i][static_cast<size_t>(k)];
            // The floor of 7 keeps slow fighters ticking: speed 50 reaches 1500 in 30 frames,
            // speed 7 or less in 215.
            tick += std::max(b.stats.cur(f, bstat::speed), 7);
            if (tick >= 1500) {
                tick = 0;
                statushit(b, f, randomrange(k == 0 ? s : -s, 20));
                deathprocessing(b);
            }
        }
        if (!b.queuedAttack[i] && !b.dying[i] && !b.ready[i] && b.stats.cur(f, bstat::stun) >= b.stats.max(f, bstat::stun)) {
            b.readyMeter[i] = std::min(1000, b.readyMeter[i] + b.stats.cur(f, bstat::speed));
            // A full meter stays at 1000 and is tested again each frame until animwait is 0.
            if (b.readyMeter[i] == 1000 && b.animwait == 0) b.ready[i] = 1;
        }
    }
    // At most one point is recovered per call, however long the gap since the last.
    if (b.now > b.statusclock + 1.0) {
        for (int f = 0; f < fighters; ++f) {
            const size_t i = static_cast<size_t>(f);
            b.stats.cur(f, bstat::mute) = std::min(b.stats.cur(f, bstat::mute) + 1, b.stats.max(f, bstat::mute));
            b.stats.cur(f, bstat::stun) = std::min(b.stats.cur(f, bstat::stun) + 1, b.stats.max(f, bstat::stun));
            // A fighter still stunned loses its readiness, its queued attack and its open turn.
            if (b.stats.cur(f, bstat::stun) < b.stats.max(f, bstat::stun)) {
                b.ready[i] = 0;
                b.queuedAttack[i] = 0;
                if (b.heromenu == f) b.heromenu = -1;
                if (b.enemychoosing == f) b.enemychoosing = -1;
            }
        }
        b.statusclock = b.now;
    }
}
