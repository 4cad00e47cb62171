/*
 * Shows one hero's figures and elemental traits and leads to renaming where that is allowed.
 * build() gathers the element lines and list kinds, so it has to run on entering and after a
 * change of hero, while draw() reads stats, experience and gold afresh. use steps pageno through
 * 0, 1 and 2, and page 3 holds the backdrop until menu restores it.
 */
#include "menus/statusscreen.h"

#include "data/font.h"
#include "data/records.h"
#include "gfx/input.h"
#include "gfx/text.h"
#include "menus/menucommon.h"
#include "menus/menus.h"
#include "screens/naming.h"
#include "ui/widgets.h"
#include "util/debuglog.h"

#include <algorithm>

namespace {

// Name numbers for stats 2 to 11, in the order draw() lists them: row 4 shows stat 6 under name
// 29.
constexpr int statlabels[10] = {2, 3, 5, 6, 29, 30, 8, 7, 31, 4};

// The hero's bits with those of what it wears, as 80 bits in five words.
std::array<int32_t, 5> herobitset(int s)
{
    // A copy, so the bits of worn items are added without changing herobits.
    std::array<int32_t, 5> bits = herobits[static_cast<size_t>(s)];
    for (int p = 0; p < 5; ++p) {
        // Equipment holds item numbers plus one; 0 is an empty place.
        const int item = equipment[static_cast<size_t>(s)][static_cast<size_t>(p)] - 1;
        if (item < 0) continue;
        const ItemRecord r = readitem(item, "status");
        for (int w = 0; w < 5; ++w) bits[static_cast<size_t>(w)] |= r[static_cast<size_t>(70 + w)];
    }
    return bits;
}

// Half the width is 4 pixels per character: ten characters centred on 160 start at 120.
void textcentred(const std::string& t, int x, int y, int colour, int page) { edgeprint(t, x - 4 * static_cast<int>(t.size()), y, colour, page); }

} // namespace

// Bits 0 to 23 are three groups of eight, one per kind: bit 10 gives kinds[1], "Strong to", and
// name 17 + 2 = 19. The result has at least one line and at most 24.
std::vector<std::string> elementlines(int s)
{
    std::vector<std::string> out;
    const std::array<int32_t, 5> bits = herobitset(s);
    const std::string kinds[3] = {readglobaltext(127, "Weak to", 10), readglobaltext(128, "Strong to", 10),
                                  readglobaltext(129, "Absorbs", 10)};
    for (int b = 0; b < 24; ++b)
        if (readbit(bits, 0, b)) out.push_back(kinds[b / 8] + " " + statname(17 + b % 8));
    if (out.empty()) out.push_back(readglobaltext(130, "No Elemental Effects", 30));
    return out;
}

// Results stay at the position of their menu entry, and skipped entries keep -1. Entry -2 means
// list 1, with its name length in word 254 and its kind in word 289.
std::array<int, 6> listkinds(int s)
{
    std::array<int, 6> kinds;
    kinds.fill(-1);
    std::array<int32_t, herowords> r{};
    if (!hashero(s) || !loadherorecord(r.data(), herowords, partyslots[static_cast<size_t>(s)] - 1)) return kinds;
    for (int e = 0; e < 6; ++e) {
        const int32_t m = battlemenus[static_cast<size_t>(s)][static_cast<size_t>(e)];
        if (m > -1 || m < -9) continue;
        const int list = -m - 1;
        if (list > 3) {
            debuglog("status: spell list " + std::to_string(list) + " out of range");
            continue;
        }
        if (r[static_cast<size_t>(243 + 11 * list)] <= 0) continue;   // the name's length
        kinds[static_cast<size_t>(e)] = r[static_cast<size_t>(288 + list)];
    }
    return kinds;
}

void StatusScreen::build()
{
    lines = elementlines(hero);
    kinds = listkinds(hero);
    // The new hero may have fewer lines than the old scroll position.
    scroll = 0;
}

void StatusScreen::enter()
{
    if (!hashero(hero)) hero = std::max(firsthero(), 0);
    background = vpage(3);
    copypage(vispage, 3);
    Panel{160, 100, 304, 184, 1, true}.draw(3);
    Panel{160, 36, 260, 40, 4}.draw(3);
    build();
    acceptsound();
}

bool StatusScreen::step()
{
    auto pressed = [](int c) { return ctrl[static_cast<size_t>(c)] > 1; };
    if (pressed(control::menu)) {
        cancelsound();
        vpage(3) = background;
        // Cleared so that the press which closed this screen does not act again on whatever reads
        // the controls next.
        ctrl[control::use] = 0;
        ctrl[control::menu] = 0;
        return false;
    }
    if (pressed(control::use)) {
        pageno = (pageno + 1) % 3;
        cursorsound();
    }
    if (pressed(control::left) || pressed(control::right)) {
        hero = nexthero(hero, pressed(control::left) ? -1 : 1);
        cursorsound();
        build();
    }
    if (pressed(control::up)) {
        scroll = std::max(scroll - 1, 0);
        cursorsound();
    }
    if (pressed(control::down)) {
        // Eleven lines fit, so 24 lines scroll to 13 at most, and 11 or fewer not at all.
        scroll = std::min(scroll + 1, std::max(static_cast<int>(lines.size()) - 11, 0));
        cursorsound();
    }
    if (pageno == 2) {
        // Bit 25, from the hero or a worn item, opens renaming as soon as page 2 is reached, and
        // the screen then goes back to page 0. Without it page 2 stays up with an empty panel.
        if (readbit(herobitset(hero), 0, 25)) {
            namehero(hero);
            pageno = 0;
        }
    }
    return true;
}

void StatusScreen::draw(int page)
{
    copypage(3, page);
    const int c = uilook[13];
    const HeroStats& st = herostats[static_cast<size_t>(hero)];
    if (pageno == 0) {
        Panel{84, 120, 140, 120, 4}.draw(page);
        Panel{236, 120, 140, 120, 4}.draw(page);
    } else {
        Panel{160, 120, 292, 120, 4}.draw(page);
    }
    const std::string level = readglobaltext(43, "Level", 10);
    textcentred(heronames[static_cast<size_t>(hero)], 160, 20, c, page);
    textcentred(level + numtext(st.cur[statword::level]), 160, 30, c, page);
    const auto& xp = heroexp[static_cast<size_t>(hero)];
    // Widened to 64 bits first, so the subtraction cannot overflow.
    textcentred(std::to_string(static_cast<int64_t>(xp[1]) - xp[0]) + " " + readglobaltext(33, "Experience", 10) + " " +
                    readglobaltext(47, "for next", 10) + " " + level,
                160, 40, c, page);
    if (pageno == 0) {
        for (int k = 0; k < 10; ++k) {
            edgeprint(statname(statlabels[k]), 20, 62 + 10 * k, c, page);
            const std::string v = numtext(st.cur[static_cast<size_t>(k + 2)]);
            edgeprint(v, 148 - 8 * static_cast<int>(v.size()), 62 + 10 * k, c, page);
        }
        textcentred(statname(0), 236, 65, c, page);
        textcentred(curmax(st.cur[0], st.max[0]), 236, 75, c, page);
        // Two lists of one kind draw the same text at the same place, so duplicates need no
        // filtering.
        for (int k : kinds) {
            if (k == 0) {
                textcentred(statname(1), 236, 95, c, page);
                textcentred(curmax(st.cur[1], st.max[1]), 236, 105, c, page);
            } else if (k == 1) {
                const auto& lm = levelmp[static_cast<size_t>(hero)];
                textcentred(level + " " + statname(1), 236, 125, c, page);
                std::string a, b;
                // Indexes 0 to 3 go into the first line and 4 to 7 into the second, each in the
                // form "3/2/0/0".
                for (int l = 0; l < 4; ++l) {
                    a += (l ? "/" : "") + std::to_string(std::abs(static_cast<int64_t>(lm[static_cast<size_t>(l)])));
                    b += (l ? "/" : "") + std::to_string(std::abs(static_cast<int64_t>(lm[static_cast<size_t>(l + 4)])));
                }
                textcentred(a, 236, 135, c, page);
                textcentred(b, 236, 145, c, page);
            }
        }
        textcentred(std::to_string(gold) + " " + statname(32), 236, 167, uilook[16], page);
    } else if (pageno == 1) {
        for (int k = 0; k < 11; ++k) {
            const int i = k + scroll;
            if (i <= 25 && i < static_cast<int>(lines.size())) edgeprint(lines[static_cast<size_t>(i)], 20, 62 + 10 * k, c, page);
        }
    }
}

void statusscreen(int slot)
{
    if (!hashero(slot) || slot > 3) return;
    StatusScreen s(slot);
    runscreen(s);
}
