/*
 * Lets the player browse a hero's spell lists and cast from them outside battle. step() has three
 * nested states: the list cursor, then spellmode for the grid of 24 places, then picking for the
 * target; the inner ones return before the outer ones see the same controls. buildlists() prepares
 * the lists and buildgrid() the places of the list under the cursor, with price and castability,
 * which draw() and cast() rely on. Whatever changes the hero, the list, the MP or the charges has
 * to rebuild the grid.
 */
#include "menus/spellmenu.h"

#include "audio/audio.h"
#include "battle/attack.h"
#include "battle/battle.h"
#include "battle/menuattack.h"
#include "data/font.h"
#include "data/records.h"
#include "gfx/input.h"
#include "gfx/text.h"
#include "menus/menus.h"
#include "ui/widgets.h"
#include "util/debuglog.h"

#include <algorithm>
#include <cstdlib>

// Places 0 to 23 form eight rows of three, with 24 below them. Up from the first row lands on 24,
// and down past the last row is capped there: 22 + 3 = 25 becomes 24. Left and right wrap within a
// row, so 5 goes right to 3; both leave 24 where it is.
int spellcursor(int c, int control)
{
    switch (control) {
    case control::up: return c - 3 < 0 ? 24 : c - 3;
    case control::down: return c == 24 ? 0 : std::min(c + 3, 24);
    case control::left: return c % 3 == 0 ? std::min(c + 2, 24) : c - 1;
    case control::right: return c == 24 ? 24 : c % 3 == 2 ? c - 2 : c + 1;
    default: return c;
    }
}

// Menu entries -1 to -4 select lists 0 to 3, -5 to -9 are logged and skipped, and other values are
// passed over. Without a loaded hero record just Exit remains.
void SpellMenu::buildlists()
{
    lists.clear();
    std::array<int32_t, herowords> r{};
    const bool have = hashero(hero) && loadherorecord(r.data(), herowords, partyslots[static_cast<size_t>(hero)] - 1);
    for (int e = 0; e < 6 && have && lists.size() < 4; ++e) {
        const int32_t m = battlemenus[static_cast<size_t>(hero)][static_cast<size_t>(e)];
        if (m > -1 || m < -9) continue;
        const int list = -m - 1;
        if (list > 3) {
            debuglog("spell menu: spell list " + std::to_string(list) + " out of range");
            continue;
        }
        const int kind = r[static_cast<size_t>(288 + list)];
        // Names lie 11 words apart, a length and up to ten characters, so list 2 starts at 243 +
        // 22 = 265.
        const std::string name = readwidetext(r.data(), herowords, 243 + 11 * list, 10, 0);
        if ((kind != 0 && kind != 1) || name.empty()) continue;
        lists.push_back({padtext(name, ' ', 10), kind, list});
    }
    // Exit is added in every case, so lists has at least one entry and the bounded listcursor is a
    // valid index for buildgrid(), even when the new hero has fewer lists.
    lists.push_back({padtext(readglobaltext(46, "Exit", 10), ' ', 10), 0, -1});
    listcursor = std::min(listcursor, static_cast<int>(lists.size()) - 1);
    buildgrid();
}

void SpellMenu::buildgrid()
{
    // Cleared first, so under Exit the places keep attack -1 and castable 0.
    grid = {};
    const SpellList& l = lists[static_cast<size_t>(listcursor)];
    if (l.list < 0) return;
    const HeroStats& st = herostats[static_cast<size_t>(hero)];
    for (int k = 0; k < 24; ++k) {
        SpellPlace& p = grid[static_cast<size_t>(k)];
        p.name = std::string(10, ' ');
        const int32_t e = spelllists[static_cast<size_t>(hero)][static_cast<size_t>(l.list)][static_cast<size_t>(k)];
        // Entries are attack numbers plus one; 0 is an empty place.
        if (e <= 0) continue;
        const Attack a = readattack(e - 1);
        if (!a.valid()) continue;
        p.attack = e - 1;
        p.name = padtext(readwidetext(a.w.data(), static_cast<int>(a.w.size()), 24, 10, 1), ' ', 10);
        p.description = readpackedtext(a.w.data(), static_cast<int>(a.w.size()), 73, 38);
        p.price = focuscost(a.word(8), st.cur[statword::focus]);
        // A row is one level: place 7 belongs to level 7 / 3 + 1 = 3, with its charges at index 2,
        // the index cast() gets from spell / 3.
        const int level = k / 3 + 1;
        const int32_t charges = levelmp[static_cast<size_t>(hero)][static_cast<size_t>(level - 1)];
        if (l.kind == 0)
            p.cost = numtext(p.price) + " " + statname(1) + " " + curmax(st.cur[1], st.max[1]);
        else
            p.cost = readglobaltext(43, "Level", 10) + numtext(level) + ":  " + numtext(charges);
        p.spread = a.word(4);
        p.targets = targetrules(a.word(3));
        // Both kinds of list need these three conditions; then MP or charges decide. castable
        // keeps word 3 instead of a plain flag because step() treats the value 2 differently.
        bool can = a.bit(59) && a.word(3) > 0 && st.cur[statword::hp] != 0;
        if (l.kind == 0 && st.cur[statword::mp] < p.price) can = false;
        if (l.kind == 1 && charges == 0) can = false;
        p.castable = can ? a.word(3) : 0;
    }
}

void SpellMenu::enter()
{
    if (!hashero(hero)) hero = std::max(firsthero(), 0);
    // Page 3 becomes the backdrop with the fixed panels, which draw() copies each frame; leave()
    // puts the earlier page back.
    background = vpage(3);
    cancel = padtext(readglobaltext(51, "(CANCEL)", 10), ' ', 10);
    nospells = readglobaltext(133, "has no spells", 20);
    buildlists();
    copypage(vispage, 3);
    Panel{160, 100, 304, 184, 1, true}.draw(3);
    Panel{206, 36, 200, 20, 2}.draw(3);
    Panel{60, 50, 82, 60, 2}.draw(3);
    Panel{160, 135, 280, 100, 2}.draw(3);
    rectangle(21, 159, 280, 1, uilook[21], 3);
    rectangle(21, 172, 280, 1, uilook[21], 3);
    setkeys();
}

void SpellMenu::leave()
{
    setkeys();
    clearcontrols(0, 7);
    vpage(3) = background;
}

// The cost is taken before the attack is applied, and a cast that cannot be paid ends picking.
// After a paid cast picking stays on, so use can cast again.
void SpellMenu::cast()
{
    const SpellList& l = lists[static_cast<size_t>(listcursor)];
    const SpellPlace& p = grid[static_cast<size_t>(spell)];
    if (l.list < 0 || p.attack < 0) return;
    HeroStats& st = herostats[static_cast<size_t>(hero)];
    if (l.kind == 0) {
        if (st.cur[statword::mp] < p.price) {
            picking = false;
            return;
        }
        // Also bound to the maximum: with 30 of 25 MP and a price of 3, the remaining 27 becomes
        // 25.
        st.cur[statword::mp] = std::min(std::max(st.cur[statword::mp] - p.price, 0), st.max[statword::mp]);
    } else {
        int32_t& charge = levelmp[static_cast<size_t>(hero)][static_cast<size_t>(spell / 3)];
        if (charge == 0) {
            picking = false;
            return;
        }
        charge -= 1;
    }
    if (allcount > 0) {
        for (int s = 0; s < 4; ++s)
            if (validtarget(s, p.targets)) applymenuattack(hero, s, p.attack, allcount, herostats);
    } else if (validtarget(target, p.targets)) {
        applymenuattack(hero, target, p.attack, 0, herostats);
    }
    // Needed because the payment can make other places uncastable. It comes last because p refers
    // into grid, which is overwritten.
    buildgrid();
}

bool SpellMenu::step()
{
    blink = !blink;
    counter = (counter + 1) % 4;
    auto pressed = [](int c) { return ctrl[static_cast<size_t>(c)] > 1; };
    const int exitat = static_cast<int>(lists.size()) - 1;
    if (picking) {
        const SpellPlace& p = grid[static_cast<size_t>(spell)];
        // While castable is 2 the arrows do nothing and the target stays as it was set on
        // entering. Otherwise up and down work while allcount is 0, and with spread 2 left and
        // right switch allcount between 0 and the number of targets.
        const bool single = p.castable != 2;
        if (pressed(control::menu)) picking = false;
        else if ((pressed(control::up) || pressed(control::down)) && single && allcount == 0)
            target = steptarget(target, pressed(control::up) ? -1 : 1, p.targets);
        else if ((pressed(control::left) || pressed(control::right)) && p.spread == 2 && single)
            allcount = allcount ? 0 : counttargets(p.targets);
        else if (pressed(control::use)) cast();
        return true;
    }
    if (spellmode) {
        if (pressed(control::menu)) {
            spellmode = false;
            cancelsound();
            return true;
        }
        // Directions are applied in turn, each from the place the last one reached. Right on 24 is
        // dropped without a sound; down on 24 wraps to 0.
        for (int c : {control::up, control::down, control::left, control::right}) {
            if (!pressed(c) || (c == control::right && spell == 24)) continue;
            if (c == control::down && spell == 24) cancelsound();
            else cursorsound();
            spell = spellcursor(spell, c);
        }
        if (pressed(control::use)) {
            if (spell == 24) {
                spellmode = false;
                cancelsound();
            } else if (grid[static_cast<size_t>(spell)].castable == 0) {
                cancelsound();
            } else {
                const SpellPlace& p = grid[static_cast<size_t>(spell)];
                picking = true;
                // Picking starts at the caster. Spread 1 takes all targets and cannot be narrowed,
                // since up and down need allcount 0 and left and right need spread 2.
                target = hero;
                allcount = 0;
                acceptsound();
                if (p.spread == 1 && p.castable != 2) allcount = counttargets(p.targets);
                else cancelsound();
            }
        }
        return true;
    }
    if (pressed(control::menu)) {
        leave();
        return false;
    }
    if (pressed(control::left) || pressed(control::right)) {
        hero = nexthero(hero, pressed(control::left) ? -1 : 1);
        cursorsound();
        buildlists();
    }
    if (pressed(control::up) || pressed(control::down)) {
        listcursor = std::clamp(listcursor + (pressed(control::up) ? -1 : 1), 0, exitat);
        cursorsound();
        buildgrid();
    }
    if (pressed(control::use)) {
        if (lists[static_cast<size_t>(listcursor)].list < 0) {
            leave();
            return false;
        }
        spellmode = true;
        spell = 0;
    }
    return true;
}

void SpellMenu::draw(int page)
{
    copypage(3, page);
    const int exitat = static_cast<int>(lists.size()) - 1;
    const int blinkc = uilook[blink ? 3 : 4];
    for (int i = 0; i <= exitat; ++i) {
        if (i == listcursor && i != exitat) {
            for (int k = 0; k < 24; ++k) {
                const SpellPlace& p = grid[static_cast<size_t>(k)];
                // Place 7 is in column 1 and row 2, so x is 112 and y is 90 + 16 = 106.
                const int x = k % 3 == 0 ? 24 : k % 3 == 1 ? 112 : 200, y = 90 + 8 * (k / 3);
                if (spellmode && k == spell) textcolor(p.castable ? blinkc : uilook[1], uilook[7]);
                else textcolor(uilook[p.castable ? 1 : 2], 0);
                printstr(p.name, x, y, page);
            }
            if (spellmode && spell == 24) textcolor(blinkc, uilook[7]);
            else textcolor(uilook[1], 0);
            printstr(cancel, 24, 175, page);
            if (spellmode && spell < 24) {
                const SpellPlace& p = grid[static_cast<size_t>(spell)];
                textcolor(uilook[15], 0);
                printstr(p.cost, 288 - 8 * static_cast<int>(p.cost.size()), 175, page);
                printstr(p.description, 24, 162, page);
            }
        }
        if (i == listcursor) textcolor(spellmode ? uilook[1] : blinkc, uilook[8]);
        else textcolor(uilook[1], 0);
        printstr(lists[static_cast<size_t>(i)].name, 21, 25 + 10 * i, page);
    }
    const std::string& name = heronames[static_cast<size_t>(hero)];
    if (exitat == 0) {
        const std::string t = name + " " + nospells;
        edgeprint(t, centretextx(t, 160), 120, uilook[13], page);
    }
    edgeprint(name, centretextx(name, 206), 31, uilook[13], page);
    if (!picking) return;
    Panel{196, 47, 160, 88, 2}.draw(page);
    if (allcount > 0) rectangle(120, 8, 152, 80, uilook[blink ? 0 : 8], page);
    else rectangle(120, 20 * target + 8, 152, 20, uilook[8], page);
    for (int s = 0; s < 4; ++s) {
        if (!hashero(s)) continue;
        // counter runs from 0 to 3, so the target changes between frames 4 and 5 every two steps.
        drawheroframe(s, s == target ? 4 + counter / 2 : 4, 125, 20 * s + 8, page);
        const HeroStats& h = herostats[static_cast<size_t>(s)];
        edgeprint(curmax(h.cur[0], h.max[0]), 155, 20 * s + 16, s == target ? blinkc : uilook[1], page);
    }
}

void spellmenu(int slot)
{
    if (!hashero(slot) || slot > 3) return;
    SpellMenu m(slot);
    runscreen(m);
}
