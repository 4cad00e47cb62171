// The hero's command menu, its spell and item lists and their drawing: each
// choice queues an attack and hands over to target selection.
#include "battle/battleview.h"

#include "battle/battle.h"
#include "battle/battlerecords.h"
#include "data/font.h"
#include "data/records.h"
#include "gfx/input.h"
#include "gfx/text.h"
#include "gfx/video.h"
#include "state/gamestate.h"
#include "state/random.h"
#include "util/arith.h"

#include <cmath>

namespace {

// A control counts as pressed only above 1; a value of exactly 1 is ignored by all the menus here.
bool pressed(int c) { return ctrl[static_cast<size_t>(c)] > 1; }
// Used after a choice or a cancel, so that the same press is not read again by the list or target
// selection that takes over.
void clearcontrols() { ctrl.fill(0); }
int ui(int k) { return uilook[static_cast<size_t>(k)]; }
// Gives 0 to n - 1, provided randomreal() stays at or above 0 and below 1.
int rnd(int n) { return static_cast<int>(std::floor(randomreal() * n)); }

// Only pads: text longer than ten characters is returned uncut.
std::string pad10(std::string s)
{
    if (s.size() < 10) s.append(10 - s.size(), ' ');
    return s;
}

// Party slots hold the hero number plus one, so an empty slot (0) gives -1 here and the record
// stays all zeros. The record is loaded anew at each call.
std::vector<int32_t> herorecord(int h)
{
    std::vector<int32_t> r(herowords, 0);
    const int hero = partyslots[static_cast<size_t>(h)] - 1;
    if (hero >= 0) loadherorecord(r.data(), static_cast<int>(r.size()), hero);
    return r;
}

std::string attackname(Battle& b, int n)
{
    const Attack& a = battleattack(b, n);
    if (!a.valid()) return "";
    return readwidetext(a.w.data(), static_cast<int>(a.w.size()), atkword::name, 10, 1);
}

HeroMenuState& state(int h) { return bview.menu[static_cast<size_t>(h)]; }

// The two flags have to change together. The command row is left alone, so the command menu comes
// back where the player left it.
void closelist(Battle& b, int h)
{
    state(h).list = HeroList::none;
    b.listopen = false;
}

// Queues a chosen attack and starts picking its targets.
void choose(Battle& b, int h, int attackplusone)
{
    // The attack number is passed on plus one, the form that menu entries and spell lists already
    // have.
    closelist(b, h);
    queueheroattack(b, h, attackplusone);
    // If nothing is queued after the call, targeting does not start and the hero is back in the
    // command menu.
    if (b.queuedAttack[static_cast<size_t>(h)] > 0) starttargeting(b, h);
    clearcontrols();
}

// Fills all 24 slots from the hero's list k. Type 0 shows the MP cost, any other type the level
// and what is left of its MP.
void buildspelllist(Battle& b, int h, int k, int type)
{
    HeroMenuState& m = state(h);
    m.listnumber = k;
    m.listtype = type;
    for (int i = 0; i < 24; ++i) {
        const size_t s = static_cast<size_t>(i);
        // The state is reused from one list to the next, so each slot is emptied before the skip
        // below. The empty mark is -1 because 0 is a real attack number.
        m.spell[s] = -1;
        m.spellname[s].clear();
        m.spelldesc[s].clear();
        m.spellcost[s].clear();
        m.spellusable[s] = false;
        const int32_t v = spelllists[static_cast<size_t>(h)][static_cast<size_t>(k)][s];
        if (v <= 0) continue;
        const int spell = v - 1;
        const Attack& a = battleattack(b, spell);
        m.spell[s] = spell;
        m.spellname[s] = pad10(attackname(b, spell));
        m.spelldesc[s] = readpackedtext(a.w.data(), static_cast<int>(a.w.size()), atkword::description, 38);
        // The cost is worked out from the hero's current focus, so it is a snapshot from when the
        // list was opened.
        if (type == 0)
            m.spellcost[s] = numtext(focuscost(a.word(atkword::mpcost), b.stats.cur(h, bstat::focus))) + " " + b.captions.mp +
                             " " + std::to_string(b.stats.cur(h, bstat::mp)) + "/" + std::to_string(b.stats.max(h, bstat::mp));
        else
            m.spellcost[s] = "Level" + numtext(i / 3 + 1) + ":  " +
                             numtext(levelmp[static_cast<size_t>(h)][static_cast<size_t>(i / 3)]);
        // Three slots make one level: slot 7 gives 7 / 3 = 2, which is shown as level 3 and uses
        // levelmp entry 2. The result kept here colours the name; runspelllist asks again when the
        // spell is chosen.
        m.spellusable[s] = canusespell(b, spell, h, type, i / 3);
    }
    m.spellcursor = 0;
    m.list = HeroList::spells;
    b.listopen = true;
}

// A random-effect list: a random occupied slot, reached by a random number
// of steps from a random start.
void castrandom(Battle& b, int h, int k)
{
    const auto& list = spelllists[static_cast<size_t>(h)][static_cast<size_t>(k)];
    int last = -1;
    for (int i = 0; i < 24; ++i)
        if (list[static_cast<size_t>(i)] > 0) last = i;
    // With no spell in the list nothing is queued, and the hero keeps the turn.
    if (last < 0) return;
    int at = rnd(24);
    // With last = 5 this gives 2 to 6 steps; with last = 0 it gives 2.
    const int steps = static_cast<int>(std::floor(randomreal() * last + 1)) + 1;
    for (int n = 0; n < steps; ++n) {
        // One step goes on to the next occupied slot, wrapping from 23 to 0. As at least one slot
        // is occupied, 24 tries are enough to find it.
        for (int tries = 0; tries < 1000; ++tries) {
            at = (at + 1) % 24;
            if (list[static_cast<size_t>(at)] > 0) break;
        }
    }
    if (list[static_cast<size_t>(at)] > 0) choose(b, h, list[static_cast<size_t>(at)]);
}

} // namespace

void buildheromenu(Battle& b, int h)
{
    HeroMenuState& m = state(h);
    m = HeroMenuState{};
    const std::vector<int32_t> rec = herorecord(h);
    const auto& menu = battlemenus[static_cast<size_t>(h)];
    for (int i = 0; i < 6; ++i) {
        // A positive entry is an attack number plus one, -1 to -4 are the spell lists and -10 is
        // the item list. Other values get a blank caption.
        const int32_t e = menu[static_cast<size_t>(i)];
        std::string caption;
        if (e > 0) {
            caption = attackname(b, e - 1);
        } else if (e >= -4 && e <= -1) {
            const int k = -e - 1;
            // Each list name takes 11 words, a length and ten characters: entry -2 gives k = 1,
            // its length in word 254 and its text from word 255. The clamp keeps the loop out of
            // the next name.
            const int len = std::clamp<int32_t>(rec[static_cast<size_t>(243 + 11 * k)], 0, 10);
            for (int c = 0; c < len; ++c) caption += static_cast<char>(rec[static_cast<size_t>(244 + 11 * k + c)] & 255);
        } else if (e == -10) {
            caption = b.captions.item;
            // The item row becomes the menu's last row: the cursor wraps there and the box is
            // drawn only that far.
            if (m.lastrow == 0) m.lastrow = i;
        }
        m.captions[static_cast<size_t>(i)] = pad10(caption);
    }
}

void runheromenus(Battle& b)
{
    const int h = b.heromenu;
    if (!isherosprite(h)) return;
    // Targeting is asked first because choose() has already closed the list; otherwise the command
    // menu would take the keys meant for the targets.
    if (b.targeting) runtargetselection(b, h);
    else if (state(h).list == HeroList::spells) runspelllist(b, h);
    else if (state(h).list == HeroList::items) runitemlist(b, h);
    else runcommandmenu(b, h);
}

void runcommandmenu(Battle& b, int h)
{
    HeroMenuState& m = state(h);
    if (pressed(control::menu)) {
        // The turn is kept: the hero stays ready and the next ready hero's
        // menu opens when the hero cursor reaches it.
        b.heromenu = -1;
        return;
    }
    // The cursor wraps at both ends: with lastrow 3, up from row 0 goes to 3 and down from 3 goes
    // to 0.
    if (pressed(control::up)) m.row = m.row - 1 < 0 ? m.lastrow : m.row - 1;
    if (pressed(control::down)) m.row = m.row + 1 > m.lastrow ? 0 : m.row + 1;
    if (!pressed(control::use)) return;
    const int32_t e = battlemenus[static_cast<size_t>(h)][static_cast<size_t>(std::clamp(m.row, 0, 5))];
    if (e > 0) {
        choose(b, h, e);
    } else if (e >= -4 && e <= -1) {
        const int k = -e - 1;
        // Entry -3 gives k = 2 and reads word 290. Type 2 casts at random without opening a list,
        // 1 uses level MP, and other values are treated as plain MP.
        const int type = herorecord(h)[static_cast<size_t>(288 + k)];
        if (type == 2) castrandom(b, h, k);
        else buildspelllist(b, h, k, type == 1 ? 1 : 0);
        clearcontrols();
    } else if (e == -10) {
        m.list = HeroList::items;
        m.itemcursor = 0;
        m.itemtop = 0;
        b.listopen = true;
        clearcontrols();
    }
}

void runspelllist(Battle& b, int h)
{
    HeroMenuState& m = state(h);
    // Positions 0 to 23 are the spells in rows of three; 24 is the cancel line below them.
    int& c = m.spellcursor;
    if (pressed(control::menu)) {
        closelist(b, h);
        clearcontrols();
        return;
    }
    // Up from the top row goes to cancel, and up from cancel to 21. Down from any slot of the
    // bottom row stops at 24, and from there returns to 0.
    if (pressed(control::up)) c = c < 3 ? 24 : c - 3;
    if (pressed(control::down)) c = c > 23 ? 0 : std::min(c + 3, 24);
    if (pressed(control::left) && c > 0 && c < 24) c -= 1;
    if (pressed(control::right) && c < 24) c += 1;
    if (!pressed(control::use)) return;
    if (c == 24) {
        closelist(b, h);
        clearcontrols();
        return;
    }
    const size_t s = static_cast<size_t>(c);
    // An empty or unusable slot leaves the list open, so the player can pick another.
    if (m.spell[s] < 0 || !canusespell(b, m.spell[s], h, m.listtype, c / 3)) return;
    if (m.listtype == 1) b.levelMPInUse[static_cast<size_t>(h)] = c / 3 + 1;
    choose(b, h, m.spell[s] + 1);
}

// c is the cursor and f the first entry shown, in a window of 9 rows of 3. Both are changed in
// place.
void moveitemcursor(int& c, int& f, const ItemKeys& k)
{
    if (k.up && c > 2) c -= 3;
    if (k.down && c < inventorysize - 3) c += 3;
    if (k.pageup) {
        // A page is 27 entries. The loop after it comes back in whole rows, which keeps the
        // column: from 4 to -23 and then up to 1.
        c -= 27;
        f = std::max(f - 27, 0);
        while (c < 0) c += 3;
    }
    if (k.pagedown) {
        c += 27;
        f = std::min(f + 27, inventorysize - 27);
        while (c > inventorysize - 1) c -= 3;
    }
    if (k.left && c > 0) c -= 1;
    if (k.right && c < inventorysize - 1) c += 1;
    // The window follows by one row: with f = 0, a cursor at 27 moves f to 3.
    if (c < f) f -= 3;
    if (c > f + 26) f += 3;
}

void runitemlist(Battle& b, int h)
{
    HeroMenuState& m = state(h);
    int& c = m.itemcursor;
    int& f = m.itemtop;
    if (pressed(control::menu)) {
        closelist(b, h);
        clearcontrols();
        // Leaving the list also drops any inventory slot noted for this hero.
        b.itemInUse[static_cast<size_t>(h)] = -1;
        return;
    }
    moveitemcursor(c, f, {pressed(control::up), pressed(control::down), pressed(control::left), pressed(control::right),
                          keyval(scancode::pageup) > 1, keyval(scancode::pagedown) > 1});
    if (!pressed(control::use) || !b.usableItems.get(0, c)) return;
    const auto& item = battleitem(b, inventory[static_cast<size_t>(c)].item);
    // The inventory slot is noted only when word 73 is 1; otherwise -1 replaces whatever an
    // earlier choice left.
    b.itemInUse[static_cast<size_t>(h)] = item[73] == 1 ? c : -1;
    choose(b, h, item[47]);
}

void drawheromenu(const Battle& b, int page)
{
    const int h = b.heromenu;
    if (!isherosprite(h)) return;
    const HeroMenuState& m = bview.menu[static_cast<size_t>(h)];
    const int blink = b.parity;
    auto put = [&](const std::string& t, int x, int y, bool cursor, bool usable) {
        if (cursor) textcolor(ui(usable ? 3 + blink : 5 + blink), ui(7));
        else textcolor(ui(usable ? 1 : 2), 0);
        printstr(t, x, y, page);
    };
    if (m.list == HeroList::none) {
        // Centre and height grow together so that the top edge stays at 5: lastrow 0 gives centre
        // 13 and height 16, lastrow 3 gives 25 and 40.
        centerbox(268, 13 + 4 * m.lastrow, 88, 16 + 8 * m.lastrow, 1, page);
        for (int i = 0; i <= m.lastrow; ++i) put(m.captions[static_cast<size_t>(i)], 228, 9 + 8 * i, i == m.row, true);
    } else if (m.list == HeroList::spells) {
        centerbox(148, 55, 280, 100, 1, page);
        rectangle(8, 82, 281, 1, ui(19), page);
        rectangle(8, 93, 281, 1, ui(19), page);
        for (int i = 0; i < 24; ++i) {
            const size_t s = static_cast<size_t>(i);
            // An empty slot is drawn only under the cursor, as ten spaces, so that the cursor's
            // background can still be seen.
            if (m.spellname[s].empty() && i != m.spellcursor) continue;
            put(m.spellname[s].empty() ? std::string(10, ' ') : m.spellname[s], 16 + 88 * (i % 3), 8 + 8 * (i / 3),
                i == m.spellcursor, m.spellusable[s]);
        }
        put(b.captions.cancel, 16, 96, m.spellcursor == 24, true);
        if (m.spellcursor < 24) {
            const size_t s = static_cast<size_t>(m.spellcursor);
            textcolor(ui(15), 0);
            printstr(m.spelldesc[s], 16, 84, page);
            // Right-aligned at x = 280 with 8 pixels a character: 20 characters start at 120.
            printstr(m.spellcost[s], 280 - 8 * static_cast<int>(m.spellcost[s].size()), 96, page);
        }
    } else {
        centerbox(160, 45, 304, 80, 1, page);
        for (int i = m.itemtop; i < std::min(m.itemtop + 27, inventorysize); ++i) {
            if (i < 0) continue;
            const std::string& t = inventory[static_cast<size_t>(i)].text;
            // With itemtop 3, entry 7 is in column 1 and row 1, so it is drawn at x 116, y 16.
            put(t.empty() ? std::string(11, ' ') : t, (i % 3) * 96 + 20, (i - m.itemtop) / 3 * 8 + 8, i == m.itemcursor,
                b.usableItems.get(0, i));
        }
    }
}
