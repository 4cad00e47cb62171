// The order screen (the active row) and the team screen (with the reserve
// list below it).
#include "menus/teamscreen.h"

#include "data/font.h"
#include "gfx/input.h"
#include "gfx/text.h"
#include "menus/menucommon.h"
#include "menus/menus.h"
#include "ui/widgets.h"
#include "world/party.h"

#include <algorithm>
#include <utility>

// Equal or out-of-range slots are ignored. A table indexed by party slot has to be exchanged here,
// or its data would stay behind and pass to the other hero.
void swapheroslots(int a, int b)
{
    if (a == b || a < 0 || b < 0 || a >= partysize || b >= partysize) return;
    const auto ua = static_cast<size_t>(a), ub = static_cast<size_t>(b);
    std::swap(partyslots[ua], partyslots[ub]);
    std::swap(heronames[ua], heronames[ub]);
    std::swap(herostats[ua], herostats[ub]);
    std::swap(heroexp[ua], heroexp[ub]);
    std::swap(levelmp[ua], levelmp[ub]);
    std::swap(battlemenus[ua], battlemenus[ub]);
    std::swap(spelllists[ua], spelllists[ub]);
    std::swap(equipment[ua], equipment[ub]);
    std::swap(herobits[ua], herobits[ub]);
    // Both bits are read before either is written; otherwise the second write would copy back the
    // value the first had just stored.
    const bool la = readbit(lockedslots, 0, a), lb = readbit(lockedslots, 0, b);
    setbit(lockedslots, 0, a, lb);
    setbit(lockedslots, 0, b, la);
}

// Without teammode the list stays empty, which keeps move() in the active row. Locked reserve
// heroes are left out.
void TeamModel::build()
{
    list.clear();
    if (!teammode) return;
    for (int s = 4; s < partysize; ++s)
        if (hashero(s) && !locked(s)) list.push_back(s);
    list.push_back(-1);
}

bool TeamModel::locked(int slot) const { return readbit(lockedslots, 0, slot); }

// With list {4, 6, -1}, position 101 is slot 6 and position 102 is slot 5 if that is empty. When
// the reserve has no empty slot, "-REMOVE-" gives -1, which allowed() refuses.
int TeamModel::slotat(int pos) const
{
    if (pos >= 0 && pos < 4) return pos;
    const int k = pos - listbase;
    if (k < 0 || k >= static_cast<int>(list.size())) return -1;
    if (list[static_cast<size_t>(k)] >= 0) return list[static_cast<size_t>(k)];
    for (int s = 4; s < partysize; ++s)
        if (!hashero(s)) return s;
    return -1;
}

bool TeamModel::allowed(int a, int b) const
{
    const int sa = slotat(a), sb = slotat(b);
    if (sa < 0 || sb < 0 || sa == sb) return false;
    const bool aactive = a < 4, bactive = b < 4;
    // Locks are not checked within the active row or within the reserve; they matter when a swap
    // crosses between the two.
    if (aactive == bactive) return true;
    const int active = aactive ? sa : sb, reserve = aactive ? sb : sa;
    const bool remove = !hashero(reserve);
    if (locked(active)) return false;                                   // a locked slot keeps its hero
    if (remove && activeheroes() <= 1) return false;                    // the only hero stays
    return true;
}

// The first use marks a position and the second tries the swap. Allowed or not, that clears the
// selection, so the next use starts anew.
void TeamModel::use()
{
    if (selected < 0) {
        selected = cursor;
        return;
    }
    if (allowed(selected, cursor)) {
        // Both slots are worked out before anything moves, since filling an empty reserve slot
        // changes what slotat() returns for "-REMOVE-".
        swapheroslots(slotat(selected), slotat(cursor));
        loadherosprites();
        const int at = cursor;
        // Bringing in or removing a hero changes the list's length, so a cursor in the list is
        // bound to the new last entry.
        build();
        cursor = at >= listbase ? std::min(at, listbase + static_cast<int>(list.size()) - 1) : at;
    }
    selected = -1;
}

void TeamModel::move(int c)
{
    const int last = listbase + static_cast<int>(list.size()) - 1;
    if (cursor < 4) {
        // Adding 3 modulo 4 is one step left without a negative remainder: 0 goes to 3.
        if (c == control::left) cursor = (cursor + 3) % 4;
        if (c == control::right) cursor = (cursor + 1) % 4;
        if (teammode && !list.empty()) {
            if (c == control::down) cursor = listbase;
            if (c == control::up) cursor = last;
        }
        return;
    }
    // Leaving the list at either end leads to active position 0, whichever column the cursor came
    // from.
    if (c == control::up) cursor = cursor == listbase ? 0 : cursor - 1;
    if (c == control::down) cursor = cursor == last ? 0 : cursor + 1;
}

bool TeamModel::update()
{
    if (ctrl[control::menu] > 1) {
        // With a selection, menu just drops it; the screen closes on menu when nothing is
        // selected.
        if (selected < 0) return false;
        selected = -1;
        return true;
    }
    // Moves come before use, so when both arrive in one frame use acts on the new position.
    for (int c : {control::up, control::down, control::left, control::right})
        if (ctrl[static_cast<size_t>(c)] > 1) move(c);
    if (ctrl[control::use] > 1) use();
    return true;
}

void TeamScreen::enter()
{
    background = vpage(3);
    copypage(drawpage, 3);
    model.build();
}

bool TeamScreen::step()
{
    toggle = !toggle;
    if (!model.update()) {
        vpage(3) = background;
        ctrl[control::use] = 0;
        ctrl[control::menu] = 0;
        return false;
    }
    return true;
}

void TeamScreen::draw(int page)
{
    copypage(3, page);
    const int blink = uilook[toggle ? 3 : 4];
    Panel{160, 66, 130, 38, 1}.draw(page);
    for (int s = 0; s < 4; ++s) {
        const bool sel = model.selected == s;
        if (hashero(s) || sel) rectangle(30 * s + 105, 60, 20, 20, uilook[18], page);
        drawheroframe(s, 4, 30 * s + 105, sel ? 54 : 60, page);
    }
    if (model.cursor < 4) edgeprint(std::string(1, static_cast<char>(24)), 30 * model.cursor + 111, 52, blink, page);
    if (model.teammode) {
        const int n = static_cast<int>(model.list.size());
        const int rows = std::min(n, 8);
        const int k = model.cursor - listbase;
        if (k >= 0) {
            // top is kept between frames and moves just far enough to show the cursor: with 8 rows
            // and top 0, entry 10 makes it 3, showing entries 3 to 10.
            if (k < top) top = k;
            if (k >= top + rows) top = k - rows + 1;
        }
        const std::string remove = readglobaltext(48, "-REMOVE-", 10);
        auto name = [&](int i) {
            const int s = model.list[static_cast<size_t>(i)];
            return s < 0 ? remove : heronames[static_cast<size_t>(s)];
        };
        int longest = 7;
        for (int i = 0; i < n; ++i) longest = std::max(longest, static_cast<int>(name(i).size()));
        Panel{160, 100 + 5 * rows, 8 * longest + 16, 10 * rows + 10, 1}.draw(page);
        const bool activesel = model.selected >= 0 && model.selected < 4;
        for (int r = 0; r < rows && top + r < n; ++r) {
            const int i = top + r, pos = listbase + i;
            int colour = uilook[1];
            // Refusal is marked while an active position is selected, and in the colours below it
            // takes precedence over the selection.
            const bool refused = activesel && !model.allowed(model.selected, pos);
            if (pos == model.cursor) colour = refused ? uilook[toggle ? 8 : 9] : model.selected == pos ? uilook[toggle ? 5 : 6] : blink;
            else if (refused) colour = uilook[9];
            else if (model.selected == pos) colour = uilook[5];
            const std::string t = name(i);
            edgeprint(t, centretextx(t, 160), 100 + 10 * r, colour, page);
        }
    }
    if (model.cursor < 4 && hashero(model.cursor)) {
        const std::string& t = heronames[static_cast<size_t>(model.cursor)];
        if (!t.empty()) {
            Panel{160, 44, 8 * static_cast<int>(t.size()) + 16, 14, 1}.draw(page);
            edgeprint(t, centretextx(t, 160), 39, uilook[13], page);
        }
    }
}

void teamscreen(bool teammode)
{
    TeamScreen t(teammode);
    runscreen(t);
}
