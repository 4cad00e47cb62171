/*
 * Edits a hero's name in place: step() changes the entry in heronames directly as keys arrive, and
 * draw() shows that same entry in a box over a copy of the visible page. The constructor keeps the
 * name as it was, so the menu key can bring it back. namehero() checks the slot and takes the
 * length limit from the hero's record before running the screen, and static initialisation stores
 * it in openrenamescreen.
 */
#include "screens/naming.h"

#include "data/font.h"
#include "data/records.h"
#include "gfx/input.h"
#include "gfx/text.h"
#include "gfx/video.h"
#include "state/gamestate.h"
#include "world/screenhooks.h"

#include <algorithm>
#include <array>

NamingScreen::NamingScreen(int s, int m, std::string t)
    : slot(static_cast<size_t>(s)), maxlen(m), title(std::move(t)), remembered(heronames[slot])
{
}

bool NamingScreen::step()
{
    std::string& name = heronames[slot];
    // While space is down the use key does not end the screen, so a blank can be typed.
    if (ctrl[control::use] > 1 && keyval(scancode::space) == 0) return false;
    // This restores the old name but stays on the screen; only the use key leaves it.
    if (ctrl[control::menu] > 1) name = remembered;
    if (keyval(14) > 1) {
        if (!name.empty()) name.pop_back();
    } else if (static_cast<int>(name.size()) < maxlen) {
        if (keyval(scancode::space) > 1) {
            name += ' ';
        } else {
            bool shift = keyval(42) > 0 || keyval(54) > 0;
            // The first newly pressed key in scan code order wins, so a step adds at most one
            // character.
            for (int k = 2; k <= 53; ++k) {
                if (k == scancode::space || keyval(k) <= 1) continue;
                int ch = charmap[static_cast<size_t>(k)][shift ? 1 : 0];
                if (ch != 0) {
                    name += static_cast<char>(ch);
                    break;
                }
            }
        }
    }
    return true;
}

void NamingScreen::draw(int page)
{
    const std::string& name = heronames[slot];
    copypage(vispage, page);
    centerbox(160, 100, 168, 32, 1, page);
    edgeprint(title, centretextx(title, 160), 90, uilook[13], page);
    // A name already longer than maxlen widens the field: limit 16 with 20 characters gives 20
    // blanks.
    int field = std::max<int>(maxlen, static_cast<int>(name.size()));
    std::string blanks(static_cast<size_t>(field), ' ');
    textcolor(uilook[7], uilook[7]);
    printstr(blanks, centretextx(blanks, 161), 101, page);
    edgeprint(name, centretextx(name, 160), 100, uilook[1], page);
}

void namehero(int slot)
{
    if (slot < 0 || slot >= partysize || partyslots[static_cast<size_t>(slot)] <= 0) return;
    std::array<int32_t, herowords> r{};
    // partyslots holds the hero's id plus one, with 0 for an empty slot.
    loadherorecord(r.data(), static_cast<int>(r.size()), partyslots[static_cast<size_t>(slot)] - 1);
    int maxlen = r[296] > 0 ? r[296] : 16;
    if (maxlen > 255) maxlen = 255;
    NamingScreen s(slot, maxlen, readglobaltext(137, "Name the Hero", 20));
    // Ctrl+J types here rather than starting the calibration: the joystick
    // counts as set up while the screen runs.
    const int32_t saved60 = gen[genword::joyconfigured];
    gen[genword::joyconfigured] = 1;
    const bool didfade = !fadedin;
    if (didfade) fadein();
    runscreen(s);
    gen[genword::joyconfigured] = saved60;
    if (didfade) fadeout(0, 0, 0);
}

// A joining hero whose record asks for a name, and the renamehero command,
// get this screen.
static const bool namingset = [] {
    openrenamescreen = namehero;
    return true;
}();
