/*
 * Moves equipment between the inventory and the heroes, keeps the statistics in step with it, and
 * runs the screen where the player does so. applybonuses and puton change a hero without touching
 * the inventory; equipitem, unequipitem and equipfromslot add the inventory side. In the screen,
 * step reads the keys, calls those functions, and recalculates the preview that draw adds to the
 * statistics. The candidate lists hold inventory slot numbers, so refresh must follow each change
 * of equipment or hero. Page 3 holds the prepared panels while the screen is open, so enter saves
 * its content and leave restores it.
 */
#include "menus/equipmenu.h"

#include "data/font.h"
#include "gfx/input.h"
#include "gfx/text.h"
#include "menus/menucommon.h"
#include "menus/menus.h"
#include "ui/widgets.h"
#include "util/arith.h"
#include "util/debuglog.h"
#include "world/autotags.h"
#include "world/inventory.h"

#include <algorithm>

namespace {

// Orders the labels only: draw takes the label of row i from here, but its value from statistic i.
constexpr int statorder[12] = {0, 1, 2, 3, 5, 6, 29, 30, 8, 7, 31, 4};

HeroStats& stats(int h) { return herostats[static_cast<size_t>(h)]; }
// Holds the item number plus 1, so 0 means an empty place.
int32_t& worn(int h, int p) { return equipment[static_cast<size_t>(h)][static_cast<size_t>(p)]; }

// Bonuses on the twelve statistics added (sign 1) or taken off (-1), then the
// current values follow the maxima as equipping asks.
void applybonuses(int h, int item, int sign)
{
    const ItemRecord r = readitem(item, "equip");
    HeroStats& st = stats(h);
    for (int k = 0; k < 12; ++k) {
        const size_t uk = static_cast<size_t>(k);
        st.max[uk] = clamp32(static_cast<int64_t>(st.max[uk]) + static_cast<int64_t>(sign) * r[54 + uk]);
        // The first two statistics are not refilled by equipping, only cut to the maximum: with 45
        // now, a maximum rising from 50 to 60 leaves 45, and one falling to 40 gives 40.
        if (k >= 2) st.cur[uk] = st.max[uk];
        st.cur[uk] = std::min(st.cur[uk], st.max[uk]);
        // A limit of 0 or less means that the statistic has no cap.
        const int32_t cap = gen.get(65 + k);
        if (cap > 0) {
            st.cur[uk] = std::min(st.cur[uk], cap);
            st.max[uk] = std::min(st.max[uk], cap);
        }
    }
}

// The default weapon is also stored plus 1. It never passes through the inventory: it is not taken
// from there when put on, nor returned when taken off.
bool isdefault(int h, int p, int item) { return p == 0 && item + 1 == stats(h).cur[statword::defaultweapon]; }

bool validplace(int h, int p)
{
    if (h < 0 || h > 3 || p < 0 || p > 4) {
        debuglog("equip: no place " + std::to_string(p) + " of slot " + std::to_string(h));
        return false;
    }
    return true;
}

} // namespace

bool roomforitem(int item)
{
    for (const InventorySlot& s : inventory)
        if (!s.used || (s.item == item && s.count < maxstack)) return true;
    return false;
}

namespace {

// The item goes on the place; the inventory is not touched.
void puton(int h, int p, int item)
{
    applybonuses(h, item, 1);
    if (p == 0) {
        const ItemRecord r = readitem(item, "equip");
        stats(h).cur[statword::weaponpicture] = r[52];
        stats(h).max[statword::weaponpalette] = r[53];
        // The first battle menu entry comes from the weapon and is kept at 1 or more.
        battlemenus[static_cast<size_t>(h)][0] = std::max(r[48], 1);
    }
    worn(h, p) = item + 1;
}

} // namespace

// Does not take off what is already worn, so the place must be empty, or the old item's bonuses
// would stay in the statistics.
void equipitem(int h, int p, int item)
{
    if (!validplace(h, p) || item < 0 || item > 255) return;
    puton(h, p, item);
    if (!isdefault(h, p, item)) removeitem(item, 1);
}

bool unequipitem(int h, int p, bool redefault)
{
    if (!validplace(h, p)) return false;
    const int item = worn(h, p) - 1;
    // Nothing worn counts as success, so callers see false only for a bad place or a full
    // inventory.
    if (item < 0 || item > 255) return true;
    const bool back = !isdefault(h, p, item);
    // Checked before anything changes, so a refusal leaves hero and inventory as they were.
    if (back && !roomforitem(item)) return false;
    applybonuses(h, item, -1);
    if (back) additem(item, 1);
    worn(h, p) = 0;
    const int deflt = stats(h).cur[statword::defaultweapon] - 1;
    // The place is already cleared and its bonuses are off, as equipitem needs.
    if (p == 0 && redefault && deflt >= 0) equipitem(h, 0, deflt);
    return true;
}

bool equipfromslot(int h, int p, int slot)
{
    if (!validplace(h, p) || slot < 0 || slot >= inventorysize || !inventory[static_cast<size_t>(slot)].used) return false;
    // Read before removeitem, which may empty the slot.
    const int item = inventory[static_cast<size_t>(slot)].item;
    // The candidate leaves the inventory first, so that its place can take
    // the old item back.
    if (removeitem(item, 1) < 1) return false;
    // No default weapon here, because the candidate takes the place at once. If the old item finds
    // no room, the candidate goes back to the inventory.
    if (!unequipitem(h, p, false)) {
        additem(item, 1);
        return false;
    }
    // puton and not equipitem, which would remove a second one from the inventory.
    puton(h, p, item);
    return true;
}

std::vector<int> equipcandidates(int h, int p)
{
    std::vector<int> out;
    if (!hashero(h) || p < 0 || p > 4) return out;
    const int bit = partyslots[static_cast<size_t>(h)] - 1;
    for (int i = 0; i < inventorysize; ++i) {
        const InventorySlot& s = inventory[static_cast<size_t>(i)];
        if (!s.used) continue;
        const ItemRecord r = readitem(s.item, "equip");
        // Element 49 is the place plus 1, so an item with 0 there fits nowhere. The bits from
        // element 66 on say who may wear it, by the number in partyslots less 1.
        if (r[49] == p + 1 && readbit(r, 66, bit)) out.push_back(i);
    }
    return out;
}

void EquipMenu::refresh()
{
    for (int p = 0; p < 5; ++p) candidates[p] = equipcandidates(hero, p);
    updateitemtags();
}

void EquipMenu::setpreview()
{
    preview.fill(0);
    if (!choosing || cursor > 4) return;
    const auto& list = candidates[cursor];
    const int now = worn(hero, cursor) - 1;
    // Zeroed records stand for no item, so an empty place or the "Nothing" row needs no case of
    // its own. Replacing a bonus of 3 by one of 7 previews as +4.
    ItemRecord add{}, take{};
    if (choice < static_cast<int>(list.size())) add = readitem(inventory[static_cast<size_t>(list[static_cast<size_t>(choice)])].item, "equip");
    else if (cursor == 0 && stats(hero).cur[statword::defaultweapon] > 0) add = readitem(stats(hero).cur[statword::defaultweapon] - 1, "equip");
    if (now >= 0) take = readitem(now, "equip");
    for (int k = 0; k < 12; ++k) {
        int change = add[static_cast<size_t>(54 + k)] - take[static_cast<size_t>(54 + k)];
        const int32_t cap = gen.get(65 + k);
        if (cap > 0) change = std::min(change, cap);
        preview[static_cast<size_t>(k)] = change;
    }
}

void EquipMenu::enter()
{
    if (!hashero(hero)) hero = std::max(firsthero(), 0);
    // Must come before the copy below, which overwrites page 3 with the current picture as a
    // backdrop for the panels.
    background = vpage(3);
    copypage(drawpage, 3);
    Panel{160, 100, 304, 184, 1, true}.draw(3);
    Panel{84, 16, 140, 20, 4}.draw(3);
    Panel{84, 100, 140, 130, 4}.draw(3);
    Panel{236, 75, 80, 78, 4}.draw(3);
    refresh();
}

void EquipMenu::leave()
{
    vpage(3) = background;
    // Cleared so that the key press that closed this screen does not act again on whatever reads
    // ctrl next.
    ctrl[control::use] = 0;
    ctrl[control::menu] = 0;
}

bool EquipMenu::step()
{
    blink = !blink;
    auto pressed = [](int c) { return ctrl[static_cast<size_t>(c)] > 1; };
    if (pressed(control::use) || pressed(control::menu)) message.clear();
    if (choosing) {
        // One row more than there are candidates: the last row takes the item off or, for the
        // weapon, goes back to the default.
        const int n = static_cast<int>(candidates[cursor].size()) + 1;
        if (pressed(control::menu)) {
            choosing = false;
        } else if (pressed(control::up) || pressed(control::down)) {
            // Adding n - 1 steps back without going below zero: with n = 4, up from 0 gives 3.
            choice = (choice + (pressed(control::up) ? n - 1 : 1)) % n;
        } else if (pressed(control::use)) {
            const auto& list = candidates[cursor];
            const bool ok = choice < static_cast<int>(list.size()) ? equipfromslot(hero, cursor, list[static_cast<size_t>(choice)])
                                                                   : unequipitem(hero, cursor, true);
            if (!ok) message = "No room to take it off";
            choosing = false;
            refresh();
        }
        setpreview();
        return true;
    }
    if (pressed(control::menu)) {
        leave();
        return false;
    }
    if (pressed(control::left)) hero = nexthero(hero, -1);
    if (pressed(control::right)) hero = nexthero(hero, 1);
    if (pressed(control::left) || pressed(control::right)) refresh();
    // Seven rows: the five places, then remove all, then exit.
    if (pressed(control::up)) cursor = (cursor + 6) % 7;
    if (pressed(control::down)) cursor = (cursor + 1) % 7;
    if (pressed(control::use)) {
        if (cursor < 5) {
            // The list opens only if there is something to put on or take off.
            if (!candidates[cursor].empty() || worn(hero, cursor) > 0) {
                choosing = true;
                choice = 0;
                top = 0;
            }
        } else if (cursor == 5) {
            // A refusal does not stop the loop, so the remaining places are still emptied. The
            // weapon place gets its default weapon back, if there is one.
            for (int p = 0; p < 5; ++p)
                if (!unequipitem(hero, p, true)) message = "No room to take it off";
            refresh();
        } else {
            leave();
            return false;
        }
    }
    setpreview();
    return true;
}

void EquipMenu::draw(int page)
{
    // Copying the prepared page first wipes the previous frame's text.
    copypage(3, page);
    const std::string& name = heronames[static_cast<size_t>(hero)];
    edgeprint(name, centretextx(name, 84), 12, uilook[13], page);
    for (int i = 0; i < 12; ++i) {
        edgeprint(statname(statorder[i]), 20, 10 * i + 42, uilook[1], page);
        int64_t v = static_cast<int64_t>(stats(hero).max[static_cast<size_t>(i)]) + preview[static_cast<size_t>(i)];
        const int32_t cap = gen.get(65 + i);
        if (cap > 0) v = std::min<int64_t>(v, cap);
        const int colour = preview[static_cast<size_t>(i)] < 0 ? uilook[2] : preview[static_cast<size_t>(i)] > 0 ? uilook[blink ? 3 : 4] : uilook[1];
        const std::string t = numtext(v);
        // Aligned right at x = 148 with 8 pixels a character, so "125" starts at 124.
        edgeprint(t, 148 - 8 * static_cast<int>(t.size()), 10 * i + 42, colour, page);
    }
    if (!choosing) {
        for (int i = 0; i < 7; ++i) {
            std::string t;
            bool empty = false;
            if (i < 5) {
                t = padtext(worn(hero, i) > 0 ? itemname(worn(hero, i) - 1) : "", ' ', 8);
                empty = worn(hero, i) == 0 && candidates[i].empty();
            } else {
                t = i == 5 ? readglobaltext(39, "-REMOVE-", 10) : readglobaltext(40, "-EXIT-", 10);
            }
            int fg = 1, bg = empty ? 18 : 7;
            if (i == cursor) {
                fg = empty ? 3 : (blink ? 3 : 4);
                bg = empty ? 8 : (blink ? 7 : 8);
            }
            textcolor(uilook[static_cast<size_t>(fg)], uilook[static_cast<size_t>(bg)]);
            printstr(t, 204, 9 * i + 45, page);
        }
        if (cursor < 5) {
            static const char* const names[5] = {"Weapon", "Head", "Body", "Arms", "Legs"};
            const std::string t = cursor == 0 ? readglobaltext(38, names[0], 10) : readglobaltext(24 + cursor, names[cursor], 10);
            Panel{236, 20, 8 * static_cast<int>(t.size()) + 8, 14, 4}.draw(page);
            edgeprint(t, centretextx(t, 236), 16, uilook[13], page);
        }
    } else {
        Panel{236, 100, 96, 152, 4}.draw(page);
        const auto& list = candidates[cursor];
        const int n = static_cast<int>(list.size()) + 1;
        // Scrolls just enough to keep the choice among the 18 visible rows: with top 0, choice 20
        // moves top to 3, showing rows 3 to 20.
        if (choice < top) top = choice;
        if (choice >= top + 18) top = choice - 17;
        for (int r = 0; r < 18 && top + r < n; ++r) {
            const int i = top + r;
            std::string t;
            if (i < static_cast<int>(list.size())) t = itemname(inventory[static_cast<size_t>(list[static_cast<size_t>(i)])].item);
            else if (cursor == 0) t = stats(hero).cur[statword::defaultweapon] > 0 ? itemname(stats(hero).cur[statword::defaultweapon] - 1) : "";
            else t = readglobaltext(110, "Nothing", 10);
            if (i == choice) textcolor(uilook[blink ? 3 : 4], uilook[8]);
            else textcolor(uilook[1], 0);
            printstr(t, 192, 28 + 8 * r, page);
        }
    }
    if (!message.empty()) edgeprint(message, centretextx(message, 160), 180, uilook[13], page);
}

void equipmenu(int slot)
{
    if (!hashero(slot) || slot > 3) return;
    EquipMenu m(slot);
    runscreen(m);
}
