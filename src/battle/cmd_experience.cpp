// Script commands for experience and levels outside battle: setting a hero's
// level, giving experience (to one hero or shared by the living active
// party), and the spells the last level-gain step taught.
#include "battle/battle.h"
#include "world/levels.h"
#include "script/scriptcore.h"
#include "state/gamestate.h"
#include "util/arith.h"
#include "util/debuglog.h"

#include <algorithm>

namespace {

// The slot last given to setherolevel or giveexperience: spelllearnt's
// "hero 4 and up" means that one.
int lastslot = 0;

int32_t arg(int i) { return i < currentargc ? commandargs[static_cast<size_t>(i)] : 0; }

bool validslot(int32_t s, const char* what)
{
    if (s >= 0 && s < partysize) return true;
    debuglog(std::string(what) + ": roster slot " + std::to_string(s) + " out of range");
    return false;
}

void award(int slot, int32_t amount)
{
    giveexperience(slot, amount);
    applylevelgains(slot, false, nullptr);
    lastslot = slot;
}

bool experiencecommands(int32_t id)
{
    const int32_t a = arg(0), b = arg(1), c = arg(2);
    switch (id) {
    case cmd::setherolevel: {
        if (!validslot(a, "setherolevel") || b < 0) return true;
        HeroStats& h = herostats[static_cast<size_t>(a)];
        h.max[statword::levelsgained] = wrapsub(b, h.cur[statword::level]);
        h.cur[statword::level] = b;
        heroexp[static_cast<size_t>(a)] = {0, experiencefornextlevel(b)};
        applylevelgains(a, c != 0, nullptr);
        lastslot = a;
        return true;
    }
    case cmd::giveexperience:
        if (a == -1) {
            int living = 0;
            for (int s = 0; s < 4; ++s)
                if (partyslots[static_cast<size_t>(s)] > 0 && herostats[static_cast<size_t>(s)].cur[statword::hp] > 0) ++living;
            if (living == 0) return true;
            const int32_t share = roundhalfeven(static_cast<double>(b) / living);
            for (int s = 0; s < 4; ++s)
                if (partyslots[static_cast<size_t>(s)] > 0 && herostats[static_cast<size_t>(s)].cur[statword::hp] > 0) award(s, share);
        } else if (validslot(a, "giveexperience")) {
            award(a, b);
        }
        return true;
    case cmd::spelllearnt: {
        const int slot = (a >= 0 && a <= 3) ? a : lastslot;
        if (a < 0) {
            debuglog("spelllearnt: hero " + std::to_string(a) + " out of range");
            return true;
        }
        // The n-th marked spell, or how many are marked; -1 when there is no
        // n-th (0 is an attack).
        int32_t count = 0;
        resultregister = b == -1 ? 0 : -1;
        for (int l = 0; l < 4; ++l)
            for (int p = 0; p < 24; ++p) {
                if (!learnedspell(slot, l, p)) continue;
                if (count == b) resultregister = spelllists[static_cast<size_t>(slot)][static_cast<size_t>(l)][static_cast<size_t>(p)] - 1;
                ++count;
            }
        if (b == -1) resultregister = count;
        return true;
    }
    default: return false;
    }
}

CommandGroup reg(42, experiencecommands);

} // namespace
