// An attack used from the menus on one hero outside battle. Its arithmetic is
// its own: the user's own defence, the spread over target count + 1, no cap.
#include "battle/menuattack.h"

#include "battle/battle.h"
#include "world/levels.h"
#include "util/arith.h"
#include "state/gamestate.h"
#include "state/random.h"
#include "util/debuglog.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {
// Limit for stat indexes, checked before an attack's numbers are used to index the stat arrays.
constexpr int menustats = 14;
bool heroin(int slot) { return slot >= 0 && slot < herofighters && partyslots[static_cast<size_t>(slot)] > 0; }
}

// Turns the attack into one signed amount and subtracts it from the target's stat, so a negative
// amount raises it. The order of the steps matters, as each works on the rounded result of the one
// before. Every failing return comes before the first write to party.
bool applymenuattack(int user, int target, int attack, int targetcount, std::array<HeroStats, partysize>& party)
{
    if (target < 0 || target >= partysize || (user != -1 && (user < 0 || user >= partysize))) {
        debuglog("applymenuattack: party slot out of range");
        return false;
    }
    const Attack atk = readattack(attack);
    if (!atk.valid()) return false;
    int t = atk.word(atkword::targetstat);
    if (t < 0 || t >= menustats) {
        debuglog("applymenuattack: attack " + std::to_string(attack) + " changes stat " + std::to_string(t) + ", out of range");
        return false;
    }

    // The user's statistics: its own, or the average of the party.
    std::array<double, menustats> cur{}, max{};
    // Only filled hero slots count towards the average. With none filled, n stays 0, the division
    // is skipped and the stats remain 0.
    if (user == -1) {
        int n = 0;
        std::array<int64_t, menustats> sc{}, sm{};
        for (int s = 0; s < herofighters; ++s) {
            if (!heroin(s)) continue;
            ++n;
            for (size_t k = 0; k < menustats; ++k) {
                sc[k] += party[static_cast<size_t>(s)].cur[k];
                sm[k] += party[static_cast<size_t>(s)].max[k];
            }
        }
        for (size_t k = 0; k < menustats && n > 0; ++k) {
            cur[k] = roundhalfeven(static_cast<double>(sc[k]) / n);
            max[k] = roundhalfeven(static_cast<double>(sm[k]) / n);
        }
    } else {
        for (size_t k = 0; k < menustats; ++k) {
            cur[k] = party[static_cast<size_t>(user)].cur[k];
            max[k] = party[static_cast<size_t>(user)].max[k];
        }
    }
    // A stat number outside the range is logged and read as 0, so the attack still goes on.
    auto usercur = [&](int k) {
        if (k >= 0 && k < menustats) return cur[static_cast<size_t>(k)];
        debuglog("applymenuattack: attack " + std::to_string(attack) + " reads stat " + std::to_string(k) + ", out of range");
        return 0.0;
    };

    double a;
    const int base = atk.word(atkword::basestat);
    switch (base) {
    case 1: a = cur[6]; break;
    case 2: a = cur[0]; break;
    case 3: a = max[0] - cur[0]; break;
    case 4: a = std::floor(randomreal() * 999); break;
    case 5: a = 100; break;
    // From 6 up the base names a stat directly: 8 reads stat 2, while 20 would read stat 14 and so
    // gives 0.
    default: a = base >= 6 ? usercur(base - 6) : cur[2]; break;
    }
    const int defstat = atk.word(atkword::basedefence);
    const double d = defstat != 0 ? usercur(defstat - 1) : (t == 6 ? cur[7] : cur[4]);
    double m = 1.0, n = 0.5;
    // With a = 40 and d = 20 the default gives 30, style 1 gives 30, style 2 gives 32 and style 3
    // gives 40.
    switch (atk.word(atkword::damagestyle)) {
    case 1: m = 0.8; n = 0.1; break;
    case 2: m = 1.3; n = 1.0; break;
    case 3: m = 1.0; n = 0.0; break;
    default: break;
    }
    HeroStats& tg = party[static_cast<size_t>(target)];
    // Done before C is read below, so the percentage styles see the restored value. It also comes
    // before the switch to MP, so an attack on stat 0 restores that stat even when the amount goes
    // to stat 1.
    if (atk.bit(atkbit::resetfirst)) tg.cur[static_cast<size_t>(t)] = tg.max[static_cast<size_t>(t)];

    const double p = atk.word(atkword::extradamage);
    double amount = std::nearbyint(a * m - d * n);
    amount = std::nearbyint(amount + amount / 100 * p);
    if (!atk.bit(atkbit::novariation)) {
        // An amount of 30 gives c = 6, and the result runs from 24 to 35.
        const double c = std::nearbyint(amount * 20 / 100);
        amount = amount - c + std::floor(randomreal() * 2 * c);
    }
    // targetcount is 0 for a single hero, hence the + 1: 30 with a targetcount of 2 becomes 10.
    if (atk.bit(atkbit::dividetargets)) amount = std::nearbyint(amount / std::max(targetcount + 1, 1));
    // The minimum has to come before the cure's sign change; afterwards it would turn each cure
    // into 1 point of harm.
    if (!atk.bit(atkbit::allowzero) && amount < 1) amount = 1;
    if (atk.bit(atkbit::cure)) amount = -std::fabs(amount);
    if (atk.bit(atkbit::aimatmp) && t == 0) t = 1;
    const size_t ts = static_cast<size_t>(t);
    const double C = tg.cur[ts], M = tg.max[ts];
    const int style = atk.word(atkword::damagestyle);
    // Styles 5 and 6 replace the amount worked out so far. With C = 80, M = 200 and p = -50, style
    // 5 takes away 100 if percentrelative is set; otherwise the amount is -20, which brings the
    // stat to 100, half its maximum.
    if (atk.bit(atkbit::percentrelative)) {
        if (style == 5) amount = std::nearbyint(M + M * p / 100);
        if (style == 6) amount = std::nearbyint(C + C * p / 100);
    } else {
        if (style == 5) amount = std::nearbyint(C - M - M * p / 100);
        if (style == 6) amount = std::nearbyint(-C * p / 100);
    }
    // The amount is held to 16 bits and subtracted in 64, so the result cannot overflow before it
    // is clamped at 0.
    const int64_t amt = static_cast<int64_t>(std::clamp(amount, -32768.0, 32767.0));
    int64_t v = static_cast<int64_t>(tg.cur[ts]) - amt;
    tg.cur[ts] = static_cast<int32_t>(std::clamp<int64_t>(v, 0, INT32_MAX));

    // With overmax, a stat above index 1 lifts its maximum to the new value; stats 0 and 1 are cut
    // back to theirs regardless.
    auto bound = [&](HeroStats& h) {
        if (atk.bit(atkbit::overmax) && t > 1) {
            if (h.cur[ts] > h.max[ts]) h.max[ts] = h.cur[ts];
        } else if (h.cur[ts] > h.max[ts]) {
            h.cur[ts] = h.max[ts];
        }
    };
    bound(tg);
    // The user's own copy of the stat is held to the same rule, even though the amount went to the
    // target.
    if (user != -1) bound(party[static_cast<size_t>(user)]);
    return true;
}
