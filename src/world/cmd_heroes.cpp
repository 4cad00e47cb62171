// Script commands for the heroes and the party: who is where in the roster,
// joining, leaving and swapping, locks, statistics, pictures, weapons and
// equipment, spells, names and levels gained. Roster slots 0..3 are the
// active party, 4..40 the reserve.
#include "world/herojoin.h"
#include "data/records.h"
#include "script/scriptcore.h"
#include "state/gamestate.h"
#include "util/arith.h"
#include "util/debuglog.h"
#include "world/autotags.h"
#include "world/cmdargs.h"
#include "world/inventory.h"
#include "world/party.h"
#include "world/screenhooks.h"

#include <algorithm>
#include <array>
#include <utility>

// Runs the script commands that read or change the roster and what belongs to its heroes.
// rostercommands deals with who stands in which slot, statcommands with statistics, equipment and
// spells; both put answers in resultregister and return false for an id they do not handle. Party
// slots and equipment places hold a number plus one, with 0 for empty, so ids are converted on the
// way in and out. After a hero has joined, left or moved, partychanged must run, because sprites
// and hero tags are derived from the slots.
void (*openrenamescreen)(int slot) = nullptr;

namespace {

constexpr int lastslot = partysize - 1;
constexpr int joinslots = 38;   // a hero joins into slots 0..37 only

// Does not check its value: a negative one would become a huge index, so slots must be brought
// into range before they get here.
size_t us(int v) { return static_cast<size_t>(v); }
int heroin(int slot) { return partyslots[us(slot)] - 1; }   // -1 empty
bool occupied(int slot) { return partyslots[us(slot)] > 0; }

// Logs a bad slot under the command's name. Callers then stop without touching resultregister, so
// the script keeps the earlier result.
bool validslot(int32_t s, const char* what)
{
    if (s >= 0 && s <= lastslot) return true;
    debuglog(std::string(what) + ": roster slot " + std::to_string(s) + " out of range");
    return false;
}

int slotofhero(int32_t hero)
{
    // The occupied test matters for hero -1, which would otherwise match the first empty slot.
    for (int s = 0; s <= lastslot; ++s)
        if (occupied(s) && heroin(s) == hero) return s;
    return -1;
}

int rostercount()
{
    int n = 0;
    for (int s = 0; s <= lastslot; ++s) n += occupied(s);
    return n;
}

bool locked(int slot) { return readbit(lockedslots, 0, slot); }

// The active heroes' walkabout pictures and the hero tags follow the roster.
void partychanged()
{
    loadherosprites();
    updateherotags();
}

// Two roster slots change places with everything that belongs to them.
void swapslots(int a, int b)
{
    if (a == b) return;
    std::swap(partyslots[us(a)], partyslots[us(b)]);
    std::swap(heronames[us(a)], heronames[us(b)]);
    std::swap(herostats[us(a)], herostats[us(b)]);
    std::swap(heroexp[us(a)], heroexp[us(b)]);
    std::swap(levelmp[us(a)], levelmp[us(b)]);
    std::swap(battlemenus[us(a)], battlemenus[us(b)]);
    std::swap(spelllists[us(a)], spelllists[us(b)]);
    std::swap(equipment[us(a)], equipment[us(b)]);
    std::swap(herobits[us(a)], herobits[us(b)]);
    // Lock bits are packed into words and cannot be swapped by reference. Both are read before
    // either is written, or the second write would copy the first.
    const bool la = locked(a), lb = locked(b);
    setbit(lockedslots, 0, a, lb);
    setbit(lockedslots, 0, b, la);
}

// After a hero leaves the active party: an empty active party takes the first
// hero of the roster into its first empty slot.
void refillparty()
{
    for (int s = 0; s < 4; ++s)
        if (occupied(s)) return;
    for (int s = 4; s <= lastslot; ++s) {
        if (occupied(s)) {
            swapslots(s, 0);
            return;
        }
    }
}

// Bonuses of item (id + 1) on the twelve statistics, added (sign 1) or taken
// off (-1); added bonuses respect the caps in general data words 65..76.
void applybonuses(int slot, int32_t itemplusone, int sign)
{
    if (itemplusone <= 0) return;
    std::array<int32_t, itemwords> w{};
    loaditemrecord(w.data(), itemwords, itemplusone - 1);
    HeroStats& st = herostats[us(slot)];
    for (int k = 0; k < 12; ++k) {
        // Computed in 64 bits, so neither the negated bonus nor the sum overflows before clamp32.
        const int64_t bonus = static_cast<int64_t>(sign) * w[us(54 + k)];
        st.cur[us(k)] = clamp32(st.cur[us(k)] + bonus);
        st.max[us(k)] = clamp32(st.max[us(k)] + bonus);
        const int32_t cap = gen.get(65 + k);
        // A cap of 0 or less means no limit. With cap 99, a value of 95 and a bonus of 10 end at
        // 99.
        if (sign > 0 && cap > 0) {
            st.cur[us(k)] = std::min(st.cur[us(k)], cap);
            st.max[us(k)] = std::min(st.max[us(k)], cap);
        }
    }
}

// Overwrites the place and adds the new item's bonuses, but neither takes off the bonuses of what
// was there nor touches the inventory. Callers must remove the old bonuses first, or they stay in
// the statistics.
void equip(int slot, int place, int32_t itemplusone)
{
    equipment[us(slot)][us(place)] = itemplusone;
    if (itemplusone <= 0) return;
    applybonuses(slot, itemplusone, 1);
    if (place == 0) {
        std::array<int32_t, itemwords> w{};
        loaditemrecord(w.data(), itemwords, itemplusone - 1);
        // Place 0 is the weapon. Its picture goes into the cur block and its palette into max, so
        // readers must use the same blocks; the first battle menu entry is kept at 1 or more.
        herostats[us(slot)].cur[statword::weaponpicture] = w[52];
        herostats[us(slot)].max[statword::weaponpalette] = w[53];
        battlemenus[us(slot)][0] = std::max(w[48], 1);
    }
}

// Takes the item off: its bonuses go, it returns to the inventory (a
// hero's own default weapon does not: it was never in the inventory), and an
// emptied weapon place holds the default weapon again.
void unequip(int slot, int place)
{
    const int32_t item = equipment[us(slot)][us(place)];
    const int32_t deflt = herostats[us(slot)].cur[statword::defaultweapon];
    if (item > 0) {
        applybonuses(slot, item, -1);
        if (!(place == 0 && item == deflt)) additem(item - 1, 1);
        equipment[us(slot)][us(place)] = 0;
    }
    // Runs even if the place was already empty. After unequip on place 0 the default weapon is
    // therefore in hand with its bonuses counted.
    if (place == 0) equip(slot, 0, deflt);
}

// Scripts count places from 1: 1 gives 0, 5 gives 4, and 9 is held to 4.
int equipplace(int32_t b) { return std::clamp(wrapsub(b, 1), 0, 4); }

// The spell-learning table of a hero's record: list l, position p.
std::pair<int32_t, int32_t> learnpair(const std::array<int32_t, herowords>& r, int l, int p)
{
    // Each list takes 48 words, 24 positions of two words. List 1, position 2 is at 47 + 48 + 4 =
    // 99 and 100.
    return {r[us(47 + 48 * l + 2 * p)], r[us(48 + 48 * l + 2 * p)]};
}

bool loadslotrecord(int slot, std::array<int32_t, herowords>& r)
{
    // Cleared first, so an empty slot leaves zeros in r; the return below also keeps hero -1 from
    // being looked up.
    r.fill(0);
    if (!occupied(slot)) return false;
    return loadherorecord(r.data(), herowords, heroin(slot));
}

// Teaching (fill = true) or asking whether a spell can be learnt: empty
// positions whose learning pair is (b, c).
bool learnspell(int slot, int32_t b, int32_t c, bool fill)
{
    std::array<int32_t, herowords> r{};
    if (!loadslotrecord(slot, r)) return false;
    bool any = false;
    for (int l = 0; l < 4; ++l)
        for (int p = 0; p < 24; ++p) {
            int32_t& e = spelllists[us(slot)][us(l)][us(p)];
            if (e != 0 || learnpair(r, l, p) != std::make_pair(b, c)) continue;
            // No early exit: every empty position with this pair is filled, not just the first.
            any = true;
            if (fill) e = b;
        }
    return any;
}

bool knowsspell(int slot, int32_t attack)
{
    // Positions hold the attack number plus one. Without the test for 0, asking for attack -1
    // would match an empty position.
    for (auto& list : spelllists[us(slot)])
        for (int32_t e : list)
            if (e != 0 && e == wrapadd(attack, 1)) return true;
    return false;
}

bool rostercommands(int32_t id)
{
    const int32_t a = cmdarg(0), b = cmdarg(1);
    switch (id) {
    case cmd::leader:
        // With nobody in slots 0 to 3 the result register keeps its earlier value.
        for (int s = 0; s < 4; ++s)
            if (occupied(s)) {
                resultregister = heroin(s);
                break;
            }
        return true;
    case cmd::roominparty: {
        int n = 0;
        for (int s = 0; s < 4; ++s) n += occupied(s);
        resultregister = 4 - n;
        return true;
    }
    case cmd::herobyslot:
        resultregister = (a >= 0 && a <= lastslot && occupied(a)) ? heroin(a) : -1;
        return true;
    case cmd::herobyrank: {
        resultregister = -1;
        int k = 0;
        // Counts occupied active slots only: with heroes in slots 0 and 2, rank 1 is the hero in
        // slot 2. A rank beyond the last hero leaves -1.
        for (int s = 0; s < 4 && a >= 0; ++s)
            if (occupied(s) && k++ == a) resultregister = heroin(s);
        return true;
    }
    case cmd::findhero: resultregister = slotofhero(a); return true;
    case cmd::addhero: {
        if (a < 0) return true;
        // The lowest free slot wins, so a new hero joins the active party while it has room and
        // the reserve after that.
        for (int s = 0; s < joinslots; ++s) {
            if (occupied(s)) continue;
            addhero(wrapadd(a, 1), s);
            partychanged();
            return true;
        }
        debuglog("addhero: no room for hero " + std::to_string(a));
        return true;
    }
    case cmd::deletehero: {
        const int s = slotofhero(std::clamp(a, 0, maxheroes - 1));
        // The only hero left in the roster is not deleted.
        if (s < 0 || rostercount() < 2) return true;
        // Zeroing this number is enough to empty the slot, since occupied looks at nothing else.
        // The slot's name, statistics and equipment are not cleared here.
        partyslots[us(s)] = 0;
        refillparty();
        partychanged();
        return true;
    }
    case cmd::swapouthero: {
        const int s = slotofhero(a);
        if (s < 0 || locked(s)) return true;
        // Searches from the end, so the hero goes to the last free reserve slot, or stays if there
        // is none.
        for (int t = lastslot; t >= 4; --t)
            if (!occupied(t)) {
                swapslots(s, t);
                break;
            }
        // If the last active hero has just left, someone must come back. A hero alone in the
        // roster goes from slot 0 to 40 and returns to 0 here.
        refillparty();
        partychanged();
        return true;
    }
    case cmd::swapinhero: {
        const int s = slotofhero(a);
        if (s < 4) return true;   // not found, or already active
        for (int t = 0; t < 4; ++t)
            if (!occupied(t)) {
                swapslots(s, t);
                partychanged();
                break;
            }
        return true;
    }
    case cmd::swapbyposition:
        // Positions out of range are clamped, not refused. Swapping with an empty slot simply
        // moves the hero.
        swapslots(std::clamp(a, 0, lastslot), std::clamp(b, 0, lastslot));
        partychanged();
        return true;
    case cmd::lockhero:
    case cmd::unlockhero:
        // The lock belongs to the slot's bit, and swapslots carries it along when the hero moves.
        if (const int s = slotofhero(a); s >= 0) setbit(lockedslots, 0, s, id == cmd::lockhero);
        return true;
    case cmd::renamehero:
        if (!validslot(a, "renamehero") || !occupied(a)) return true;
        // The naming screen is reached through a pointer that stays null until someone sets it, so
        // it is tested before the call.
        if (openrenamescreen) openrenamescreen(a);
        else debuglog("renamehero: no naming screen");
        return true;
    case cmd::herolevelled: resultregister = herostats[us(std::clamp(a, 0, lastslot))].max[statword::levelsgained]; return true;
    default: return false;
    }
}

bool statcommands(int32_t id)
{
    const int32_t a = cmdarg(0), b = cmdarg(1), c = cmdarg(2), d = cmdarg(3);
    // Picks cur for 0 or less and max for 1 or more. The return type must stay a reference:
    // setherostat and the picture commands write through it, and a copy would lose their values.
    auto block = [](int slot, int32_t which) -> std::array<int32_t, 17>& {
        HeroStats& st = herostats[us(slot)];
        return std::clamp(which, 0, 1) == 0 ? st.cur : st.max;
    };
    switch (id) {
    case cmd::getherostat:
        // Only words 0 to 13 can be reached here; a higher number reads word 13.
        resultregister = block(std::clamp(a, 0, lastslot), c)[us(std::clamp(b, 0, 13))];
        return true;
    case cmd::setherostat:
        block(std::clamp(a, 0, lastslot), d)[us(std::clamp(b, 0, 13))] = c;
        return true;
    case cmd::setheropicture:
        if (!validslot(a, "setheropicture")) return true;
        // The highest picture comes from general data word 26 for cur and 30 for max. A negative
        // limit is raised to 0, because std::clamp needs its upper bound not below the lower.
        block(a, c)[statword::walkpicture] = std::clamp(b, 0, std::max(gen.get(std::clamp(c, 0, 1) == 0 ? 26 : 30), 0));
        if (a < 4) loadherosprites();
        return true;
    case cmd::setheropalette:
        if (!validslot(a, "setheropalette")) return true;
        block(a, c)[statword::walkpalette] = std::clamp(b, -1, 32767);
        if (a < 4) loadherosprites();
        return true;
    case cmd::getheropicture:
        if (validslot(a, "getheropicture")) resultregister = block(a, b)[statword::walkpicture];
        return true;
    case cmd::getheropalette:
        if (validslot(a, "getheropalette")) resultregister = block(a, b)[statword::walkpalette];
        return true;
    case cmd::getdefaultweapon:
        if (validslot(a, "getdefaultweapon")) resultregister = herostats[us(a)].cur[statword::defaultweapon] - 1;
        return true;
    case cmd::setdefaultweapon: {
        if (!validslot(a, "setdefaultweapon")) return true;
        int32_t& deflt = herostats[us(a)].cur[statword::defaultweapon];
        // deflt is a reference into the statistics, so the old value must be copied before the
        // line below overwrites it.
        const int32_t old = deflt, now = std::clamp(b, 0, 255) + 1;
        deflt = now;
        // Only a hero who holds the old default changes weapon; another weapon in hand stays.
        // unequip would not do here: the default is already the new one, so it would put the old
        // default into the inventory.
        if (equipment[us(a)][0] == old && old != now) {
            applybonuses(a, old, -1);
            equip(a, 0, now);
        }
        return true;
    }
    case cmd::unequip:
        if (validslot(a, "unequip")) {
            unequip(a, equipplace(b));
            updateitemtags();
        }
        return true;
    case cmd::forceequip:
        if (validslot(a, "forceequip")) {
            const int place = equipplace(b);
            unequip(a, place);
            // For place 0, unequip has just put the default weapon on again. Its bonuses must go
            // before equip overwrites it; places 1 to 4 are empty by now and skip this.
            if (const int32_t was = equipment[us(a)][us(place)]; was > 0) applybonuses(a, was, -1);
            equip(a, place, std::clamp(c, 0, 255) + 1);
            updateitemtags();
        }
        return true;
    case cmd::checkequipment:
        // An empty place holds 0 and so answers -1.
        if (validslot(a, "checkequipment")) resultregister = equipment[us(a)][us(equipplace(b))] - 1;
        return true;
    case cmd::equipwhere: {
        if (!validslot(a, "equipwhere") || !occupied(a)) return true;
        std::array<int32_t, itemwords> w{};
        loaditemrecord(w.data(), itemwords, std::clamp(b, 0, 255));
        // The item record has one bit per hero from word 66 on. If this hero's bit is clear, the
        // result register is left unchanged.
        if (readbit(w, 66, heroin(a))) resultregister = w[49];
        return true;
    }
    case cmd::teachspell: resultregister = learnspell(std::clamp(a, 0, lastslot), b, c, true) ? 1 : 0; return true;
    case cmd::canlearnspell:
        // A spell number below 1 leaves the result register as it was.
        if (b >= 1) resultregister = learnspell(std::clamp(a, 0, lastslot), b, c, false) ? 1 : 0;
        return true;
    case cmd::forgetspell: {
        bool found = false;
        for (auto& list : spelllists[us(std::clamp(a, 0, lastslot))])
            for (int32_t& e : list)
                if (e != 0 && e == wrapadd(b, 1)) {
                    // The search goes on after a hit, so the spell disappears from every position
                    // that holds it.
                    e = 0;
                    found = true;
                }
        resultregister = found ? 1 : 0;
        return true;
    }
    case cmd::knowsspell: resultregister = knowsspell(std::clamp(a, 0, lastslot), b) ? 1 : 0; return true;
    case cmd::readspell:
        if (validslot(a, "readspell") && b >= 0 && b <= 3 && c >= 0 && c <= 23)
            resultregister = spelllists[us(a)][us(b)][us(c)];
        return true;
    case cmd::writespell:
        // Stores d as given, without adding one: writing 8 makes knowsspell answer 1 for attack 7,
        // and writing 0 empties the position.
        if (validslot(a, "writespell") && b >= 0 && b <= 3 && c >= 0 && c <= 23 && d >= 0)
            spelllists[us(a)][us(b)][us(c)] = d;
        return true;
    default: return false;
    }
}

CommandGroup regroster(40, rostercommands);
CommandGroup regstats(41, statcommands);

} // namespace
