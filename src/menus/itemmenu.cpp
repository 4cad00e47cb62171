/*
 * Runs the item screen in two modes: step() moves through the list or, while picking is set,
 * chooses the hero an item is applied to. A first press on a slot selects it; a second press on
 * the same slot goes to useslot(), which opens the hero pick or yields a text box number, and
 * usepicked() then applies the item. flags is a per-slot copy of the item rules taken in enter(),
 * so code that moves or empties a slot must keep it in step.
 */
#include "menus/itemmenu.h"

#include "battle/attack.h"
#include "battle/menuattack.h"
#include "data/font.h"
#include "data/records.h"
#include "gfx/input.h"
#include "gfx/text.h"
#include "menus/menus.h"
#include "ui/widgets.h"
#include "util/debuglog.h"
#include "world/autotags.h"
#include "world/inventory.h"
#include "world/party.h"

#include <algorithm>
#include <utility>

namespace {

InventorySlot& slotof(int i) { return inventory[static_cast<size_t>(i)]; }

// An attack used outside battle: word 51 of the item, attack + 1.
Attack menuattack(const ItemRecord& r) { return r[51] > 0 ? readattack(r[51] - 1) : Attack{}; }

// Teaches the spell (attack + 1) when a place of the hero's lists expects
// it from an item; true when it did.
bool teach(int slot, int32_t spell)
{
    std::array<int32_t, herowords> r{};
    if (!hashero(slot) || !loadherorecord(r.data(), herowords, partyslots[static_cast<size_t>(slot)] - 1)) return false;
    for (int l = 0; l < 4; ++l)
        for (int p = 0; p < 24; ++p) {
            int32_t& e = spelllists[static_cast<size_t>(slot)][static_cast<size_t>(l)][static_cast<size_t>(p)];
            // A list is 24 pairs of words from 47 on: the spell, then a word that must be 0 for an
            // item to teach it. List 1, place 2 reads words 47 + 48 + 4 = 99 and 100. Filled
            // places are passed over, so a known spell is not taught into its own place again.
            if (e == 0 && r[static_cast<size_t>(47 + 48 * l + 2 * p)] == spell && r[static_cast<size_t>(48 + 48 * l + 2 * p)] == 0) {
                e = spell;
                return true;
            }
        }
    return false;
}

// One of the slot's items used up.
void consume(int slot)
{
    InventorySlot& s = slotof(slot);
    if (--s.count <= 0) {
        s = InventorySlot{};
        s.text = std::string(11, ' ');
    } else {
        rebuildslottext(slot);
    }
}

std::string command(int e)
{
    static const char* const defaults[3] = {"DONE", "AUTOSORT", "TRASH"};
    return padtext(readglobaltext(38 + e, defaults[e + 3], 10), ' ', 11);
}

} // namespace

ItemFlags itemflags(int slot)
{
    ItemFlags f;
    const InventorySlot& s = slotof(slot);
    if (!s.used) return {.usable = false};
    const ItemRecord r = readitem(s.item, "item menu");
    // Word 51 counts with either sign: above 0 it is an attack + 1, below 0 a text box number.
    // Word 50 is a spell + 1 to teach.
    f.usable = r[51] != 0 || r[50] > 0;
    if (r[51] > 0) {
        const Attack a = readattack(r[51] - 1);
        const TargetRules t = targetrules(a.word(3));
        f.dead = t.dead;
        f.living = t.living;
    }
    // Word 73 is 2 for an item that cannot be discarded and 1 for one that a successful use takes
    // away.
    f.keep = r[73] == 2;
    return f;
}

void ItemMenu::enter()
{
    // Page 3 is borrowed for the backdrop that draw() copies first; leave() restores it, since the
    // map overview, for one, reads its tiles there.
    background = vpage(3);
    copypage(drawpage, 3);
    for (int i = 0; i < inventorysize; ++i) flags[static_cast<size_t>(i)] = itemflags(i);
    Panel{160, 92, 304, 176, 1}.draw(3);
}

// The cached flags travel with their slots; otherwise colours, usability and the discard rule
// would belong to the wrong item.
void ItemMenu::swapslots(int a, int b)
{
    std::swap(slotof(a), slotof(b));
    std::swap(flags[static_cast<size_t>(a)], flags[static_cast<size_t>(b)]);
}

// Two passes of swaps. The first fills each gap with the next used slot, keeping the order: A _ B
// _ C becomes A B C _ _. The second brings usable items forward; those keep their order, but the
// others may not: x y U ends as U y x. Empty slots must be flagged unusable, or a gap would be
// pulled forward.
void ItemMenu::autosort()
{
    for (int i = 0; i < inventorysize - 1; ++i)
        if (!slotof(i).used)
            for (int j = i + 1; j < inventorysize; ++j)
                if (slotof(j).used) {
                    swapslots(i, j);
                    break;
                }
    for (int i = 0; i < inventorysize - 1; ++i)
        if (!flags[static_cast<size_t>(i)].usable)
            for (int j = i + 1; j < inventorysize; ++j)
                if (flags[static_cast<size_t>(j)].usable) {
                    swapslots(i, j);
                    break;
                }
}

// The window follows the cursor by whole rows of 3 to keep it among the 63 entries shown: with
// first at -3, reaching entry 60 moves first to 0.
void ItemMenu::move(int c)
{
    if (c == control::up && cursor - 3 >= itementry::done) cursor -= 3;
    if (c == control::down && cursor + 3 <= itementry::last) cursor += 3;
    // The commands are entries -3 to -1, so adding 3 gives the right column for them too. Left and
    // right wrap within the row: from DONE (-3, column 0) left goes to -3 + 2 = -1, TRASH.
    const int col = (cursor + 3) % 3;
    if (c == control::left) cursor += col == 0 ? 2 : -1;
    if (c == control::right) cursor += col == 2 ? -2 : 1;
    while (cursor < first) first -= 3;
    while (cursor >= first + 63) first += 3;
}

// The selection is dropped whatever the outcome. An item that teaches or attacks is not spent
// until usepicked() has had an effect; a text box item is settled here.
int ItemMenu::useslot(int slot)
{
    selected = -999;
    if (!slotof(slot).used || !flags[static_cast<size_t>(slot)].usable) return 0;
    const ItemRecord r = readitem(slotof(slot).item, "item menu");
    targets = {.living = true, .dead = false};
    spread = false;
    if (r[50] >= 1) {
        using_ = slot;
        picking = true;
        all = false;
        hero = 0;
        // The pick starts on the first hero whose HP is not 0, or on slot 0 when there is none.
        for (int s = 0; s < 4; ++s)
            if (hashero(s) && herostats[static_cast<size_t>(s)].cur[statword::hp] != 0) {
                hero = s;
                break;
            }
        if (r[51] > 0) targets = targetrules(menuattack(r).word(3));
        return 0;
    }
    if (r[51] >= 1) {
        const Attack a = menuattack(r);
        if (a.word(3) != 0) {
            using_ = slot;
            picking = true;
            all = false;
            hero = 0;
            targets = targetrules(a.word(3));
            spread = a.word(4) == 2;
        }
        return 0;
    }
    if (r[51] < 0) {
        // No hero pick follows, so a one-use item is taken away now. Word 51 of -7 returns 7,
        // which makes step() close the screen.
        if (r[73] == 1) consume(slot);
        return -r[51];
    }
    return 0;
}

void ItemMenu::usepicked()
{
    const int slot = using_;
    if (slot < 0 || !slotof(slot).used) {
        picking = false;
        return;
    }
    const ItemRecord r = readitem(slotof(slot).item, "item menu");
    // Records whether anything took effect; an item that taught and changed nothing is not spent.
    bool done = false;
    if (r[50] > 0 && teach(hero, r[50])) {
        done = true;
        const std::string t = heronames[static_cast<size_t>(hero)] + " " + readglobaltext(124, "learned", 10) + " " +
                              readwidetext(readattack(r[50] - 1).w.data(), static_cast<int>(readattack(r[50] - 1).w.size()), 24, 10, 1);
        Panel{160, 100, std::min(8 * static_cast<int>(t.size()) + 16, 320), 24, 1}.draw(vispage);
        edgeprint(t, centretextx(t, 160), 95, uilook[13], vispage);
        setvispage(vispage);
        getkey();
    }
    if (r[51] > 0) {
        if (all) {
            const int n = counttargets(targets);
            // The |= calls applymenuattack() for each valid hero even after one success; a
            // short-circuiting || would stop at the first.
            for (int s = 0; s < 4; ++s)
                if (validtarget(s, targets)) done |= applymenuattack(-1, s, r[51] - 1, n, herostats);
        } else if (validtarget(hero, targets)) {
            done |= applymenuattack(-1, hero, r[51] - 1, 0, herostats);
        }
    }
    if (r[73] == 1 && done) {
        consume(slot);
        // With copies left the pick stays open for another use; the last one clears the cached
        // flags and returns to the list.
        if (!slotof(slot).used) {
            flags[static_cast<size_t>(slot)] = ItemFlags{.usable = false};
            picking = false;
        }
    }
}

void ItemMenu::leave()
{
    vpage(3) = background;
    // The press that closed the screen must not count as a new one for whatever reads the controls
    // next.
    ctrl[control::use] = 0;
    ctrl[control::menu] = 0;
}

bool ItemMenu::step()
{
    blink = !blink;
    counter = (counter + 1) % 4;
    auto pressed = [](int c) { return ctrl[static_cast<size_t>(c)] > 1; };
    if (picking) {
        if (pressed(control::menu)) picking = false;
        else if (pressed(control::up) && !all) hero = steptarget(hero, -1, targets);
        else if (pressed(control::down) && !all) hero = steptarget(hero, 1, targets);
        else if ((pressed(control::left) || pressed(control::right)) && spread) all = !all;
        else if (pressed(control::use)) usepicked();
        return true;
    }
    if (pressed(control::menu)) {
        // With a slot selected, the menu key first drops the selection; another press closes the
        // screen.
        if (selected != -999) {
            selected = -999;
            return true;
        }
        leave();
        return false;
    }
    for (int c : {control::up, control::down, control::left, control::right})
        if (pressed(c)) move(c);
    if (!pressed(control::use)) return true;
    if (cursor == itementry::done) {
        leave();
        return false;
    }
    if (cursor == itementry::autosort) {
        autosort();
    } else if (cursor == itementry::trash) {
        if (selected >= 0 && !flags[static_cast<size_t>(selected)].keep) {
            slotof(selected) = InventorySlot{};
            slotof(selected).text = std::string(11, ' ');
            flags[static_cast<size_t>(selected)] = ItemFlags{.usable = false};
            selected = -999;
        }
    } else if (selected >= 0 && selected != cursor) {
        swapslots(selected, cursor);
        selected = -999;
    } else if (selected == cursor) {
        result = useslot(cursor);
        if (result > 0) {
            leave();
            return false;
        }
    } else {
        selected = cursor;
    }
    updateitemtags();
    return true;
}

void ItemMenu::draw(int page)
{
    copypage(3, page);
    for (int i = first; i < first + 63 && i <= itementry::last; ++i) {
        const int x = 96 * ((i + 3) % 3) + 20, y = 8 * ((i - first) / 3) + 12;
        ItemFlags f = i >= 0 ? flags[static_cast<size_t>(i)] : ItemFlags{.usable = true};
        int fg = f.keep ? 5 : f.usable ? 1 : 2, bg = -1;
        if (i == cursor) {
            bg = 8;
            fg = f.keep ? 16 : f.usable ? 13 : 1;
        }
        if (i == selected) {
            bg = blink ? 7 : 8;
            fg = i == cursor ? (blink ? 3 : 4) : 1;
        }
        textcolor(uilook[static_cast<size_t>(fg)], bg < 0 ? 0 : uilook[static_cast<size_t>(bg)]);
        printstr(i < 0 ? command(i) : slotof(i).text, x, y, page);
    }
    Panel{160, 180, 312, 20, 4, true}.draw(page);
    std::string info;
    if (cursor == itementry::trash && selected >= 0) {
        info = readglobaltext(41, "Discard", 10) + " " + slotof(selected).text;
        if (flags[static_cast<size_t>(selected)].keep) info = readglobaltext(42, "Cannot", 10) + " " + info + "!";
    } else if (cursor >= 0 && slotof(cursor).used) {
        const ItemRecord r = readitem(slotof(cursor).item, "item menu");
        // Word 9 is the length of the description and words 10 on its characters. The clamp to 89
        // keeps the last index at 98, inside the 100-word record.
        for (int k = 0; k < std::clamp(r[9], 0, 89); ++k) info += static_cast<char>(r[static_cast<size_t>(10 + k)] & 0xff);
    }
    edgeprint(info, centretextx(info, 160), 175, uilook[13], page);
    if (!picking) return;
    Panel{160, 47, 160, 88, 2}.draw(page);
    if (all) rectangle(84, 8, 152, 80, uilook[blink ? 0 : 8], page);
    else rectangle(84, 20 * hero + 8, 152, 20, uilook[8], page);
    for (int s = 0; s < 4; ++s) {
        if (!hashero(s)) continue;
        drawheroframe(s, s == hero ? 4 + counter / 2 : 4, 89, 20 * s + 8, page);
        const HeroStats& h = herostats[static_cast<size_t>(s)];
        edgeprint(curmax(h.cur[0], h.max[0]), 119, 20 * s + 16, s == hero ? uilook[blink ? 3 : 4] : uilook[1], page);
    }
}

int itemmenu()
{
    ItemMenu m;
    runscreen(m);
    return m.result;
}
