// The quit confirmation: the leader walks left to "Yes" or right to "No".
#include "menus/menus.h"
#include "menus/quitconfirm.h"

#include "data/font.h"
#include "gfx/input.h"
#include "gfx/text.h"
#include "gfx/video.h"
#include "menus/menucommon.h"
#include "ui/widgets.h"

#include <cstdlib>

// The picture comes from page copies and the texts are read once here; draw() then uses them in
// every frame.
void QuitConfirm::enter()
{
    copypage(drawpage, vispage);
    setvispage(vispage);
    question = readglobaltext(55, "Quit Playing?", 20);
    yes = readglobaltext(57, "Yes", 10);
    no = readglobaltext(58, "No", 10);
}

bool QuitConfirm::step()
{
    toggle = !toggle;
    walkframe[0] = (walkframe[0] + 1) & 3;
    if (ctrl[control::menu] > 1) {
        quittotitle = 0;
        return false;
    }
    // Walking one way from the middle in steps of 5, use counts from the fifth step (25) and the
    // walk alone ends the screen at the eleventh (55). The test comes before the moves, so a limit
    // crossed in one call takes effect in the next.
    if ((ctrl[control::use] > 1 && std::abs(offset) > 20) || std::abs(offset) > 50) {
        if (offset < 0) {
            quittotitle = 1;
            fadetocolor(0, 0, 0);
        }
        return false;
    }
    if (ctrl[control::left] > 0) {
        offset -= 5;
        facing = 3;
    }
    if (ctrl[control::right] > 0) {
        offset += 5;
        facing = 1;
    }
    return true;
}

void QuitConfirm::draw(int page)
{
    Panel{160, 95, 200, 42, 15}.draw(page);
    // Two walkframe values share a picture: facing 3 with walkframe 2 gives 6 + 1 = 7.
    drawheroframe(firsthero(), facing * 2 + (walkframe[0] & 3) / 2, 150 + offset, 90, page);
    edgeprint(question, centretextx(question, 160), 80, uilook[13], page);
    const int blink = uilook[toggle ? 3 : 4];
    edgeprint(yes, 70, 96, offset < -20 ? blink : uilook[1], page);
    // Right-aligned to x 256, so "No" starts at 240.
    edgeprint(no, 256 - 8 * static_cast<int>(no.size()), 96, offset > 20 ? blink : uilook[1], page);
}

void quitconfirm()
{
    QuitConfirm q;
    runscreen(q);
    if (q.interrupted) quittotitle = 0;
    setkeys();
    clearcontrols(0, 7);
}
