#include "world/herojoin.h"

#include "data/font.h"
#include "data/records.h"
#include "gfx/input.h"
#include "gfx/text.h"
#include "gfx/video.h"
#include "state/gamestate.h"
#include "util/arith.h"
#include "util/debuglog.h"
#include "world/levels.h"
#include "world/screenhooks.h"

#include <array>
#include <cmath>

namespace {

// The starting level of a hero whose record asks for the party's average.
int averagepartylevel()
{
    int64_t sum = 0;
    int count = 0;
    for (int s = 0; s < 4; ++s) {
        if (partyslots[static_cast<size_t>(s)] > 0) {
            sum += herostats[static_cast<size_t>(s)].cur[statword::level];
            ++count;
        }
    }
    if (count == 0) return 0;
    return roundhalfeven(static_cast<double>(sum) / count);
}

} // namespace

void addhero(int heroplusone, int slot)
{
    if (slot < 0 || slot >= partysize) {
        debuglog("addhero: party slot " + std::to_string(slot) + " out of range");
        return;
    }
    int hero = heroplusone - 1;
    if (hero < 0 || hero >= maxheroes) {
        debuglog("addhero: hero " + std::to_string(hero) + " out of range");
        return;
    }
    std::array<int32_t, herowords> r{};
    std::array<int32_t, itemwords> w{};
    loadherorecord(r.data(), static_cast<int>(r.size()), hero);
    loaditemrecord(w.data(), static_cast<int>(w.size()), r[22]);

    const size_t s = static_cast<size_t>(slot);
    int level = r[21];
    if (level < 0) level = averagepartylevel();

    partyslots[s] = hero + 1;
    equipment[s].fill(0);
    equipment[s][0] = r[22] + 1;

    HeroStats& st = herostats[s];
    for (int k = 0; k < 12; ++k) {
        // statatlevel saturates at extreme levels; the weapon's bonus must not
        // carry it past the 32-bit range.
        int32_t v = clamp32(static_cast<int64_t>(statatlevel(level, r[23 + 2 * k], r[24 + 2 * k])) + w[54 + k]);
        st.cur[static_cast<size_t>(k)] = v;
        st.max[static_cast<size_t>(k)] = v;
    }
    st.cur[statword::weaponpicture] = w[52];
    st.max[statword::weaponpalette] = w[53];

    auto& menu = battlemenus[s];
    menu.fill(0);
    menu[0] = w[48] > 1 ? w[48] : 1;
    size_t next = 1;
    for (int i = 0; i < 4; ++i)
        if (r[243 + 11 * i] > 0 && next < menu.size()) menu[next++] = -(i + 1);
    if (next < menu.size()) menu[next] = -10;

    for (auto& list : spelllists[s]) list.fill(0);
    for (int i = 0; i < 4; ++i) {
        for (int p = 0; p < 24; ++p) {
            int32_t attack = r[47 + 48 * i + 2 * p];
            int32_t learnat = r[48 + 48 * i + 2 * p];
            if (attack > 0 && learnat > 0 && level >= learnat - 1)
                spelllists[s][static_cast<size_t>(i)][static_cast<size_t>(p)] = attack;
        }
    }
    for (int e = 0; e < 3; ++e) herobits[s][static_cast<size_t>(e)] = r[240 + e];

    recomputelevelmp(slot, level);
    st.cur[statword::level] = level;
    st.max[statword::levelsgained] = 0;
    heroexp[s][0] = 0;
    heroexp[s][1] = experiencefornextlevel(level);

    if (slot < 64) setbit(lockedslots, 0, slot, false);

    st.cur[statword::battlepicture] = r[17];
    st.cur[statword::battlepalette] = r[18];
    st.max[statword::walkpicture] = r[19];
    st.max[statword::walkpalette] = r[20];
    st.cur[statword::defaultweapon] = r[22] + 1;

    heronames[s] = readwidetext(r.data(), static_cast<int>(r.size()), 0, 16, 0);

    if (readbit(r.data(), 240, 24) && openrenamescreen) openrenamescreen(slot);
}
