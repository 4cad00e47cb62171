// Showing a text box (with its "instead" chain and opening tag changes),
// drawing its reveal and choice, and picking an answer.
#include "world/textbox.h"

#include "audio/audio.h"
#include "data/font.h"
#include "gfx/text.h"
#include "script/scriptengine.h"
#include "state/dumpstate.h"
#include "state/gamestate.h"
#include "util/debuglog.h"
#include "world/walkabout.h"
#include "world/worlddeps.h"

#include <algorithm>
#include <array>
#include <set>

void textboxtag(int32_t t)
{
    if (t > 1) settag(t, true);
    else if (t < -1) settag(-t, false);
}

// Loads boxes into walk.box until one has no "instead" to follow, then applies that box's opening
// tags, backdrop and song. Boxes passed over on the way apply none of these; each only has its
// record parsed over the previous one.
void showtextbox(int n)
{
    TextBoxState& b = walk.box;
    std::array<uint8_t, textboxbytes> rec{};
    std::set<int> seen;
    for (;;) {
        gen[genword::fullscreenpic2] = 0;
        b.choice.place(0);
        // Remembers the boxes visited so a circular chain ends: if 3 names 5 and 5 names 3, the
        // second pass finds 3 in the set and box 5 shows.
        seen.insert(n);
        loadtextboxrecord(n, rec.data());
        parsetextboxrecord(rec.data(), n);
        if (!istag(b.cond[boxcond::insteadif], false) || b.cond[boxcond::instead] == 0 || b.cond[boxcond::instead] == n) break;
        // A negative "instead" is a script number. No box is left showing, which closetextbox
        // detects through textboxshowing when it came here for the next box.
        if (b.cond[boxcond::instead] < 0) {
            startscript(-b.cond[boxcond::instead], "instead");
            walk.npcinuse = -1;
            b.showing = 0;
            b.box = -1;
            return;
        }
        if (seen.count(b.cond[boxcond::instead])) {
            debuglog("text box " + std::to_string(b.cond[boxcond::instead]) + " is already in this instead chain; box " +
                     std::to_string(n) + " shows");
            break;
        }
        n = b.cond[boxcond::instead];
    }
    // These tags change on opening, so the conditions closetextbox tests later already see the new
    // values.
    if (istag(b.cond[boxcond::settagsif], false)) {
        textboxtag(b.cond[boxcond::settag1]);
        textboxtag(b.cond[boxcond::settag2]);
    }
    if (b.extras[boxlook::backdrop] > 0) {
        gen[genword::fullscreenpic2] = b.extras[boxlook::backdrop];
        refreshpage3();
    }
    // Song numbers are stored plus one, leaving 0 for no change. The song noted here is what
    // closetextbox may return to.
    if (b.extras[boxlook::song] > 0) {
        b.restoresong = currentsong();
        playsong(b.extras[boxlook::song] - 1);
    }
    b.typingsounds = 0;
    // The counter runs from 8 down to 1, one per drawtextbox call; 1 means all eight lines are
    // out, and 0 means no box.
    b.showing = 8;
}

static bool blankline(const std::string& s)
{
    return s.find_first_not_of(' ') == std::string::npos;
}

// Drawing also advances the reveal by one line, so calling this twice in a frame would double its
// speed.
void drawtextbox(int page)
{
    TextBoxState& b = walk.box;
    if (b.showing <= 0) return;
    b.choice.blinkstep();
    const auto& e = b.extras;
    int style = std::clamp(e[boxlook::style] + 1, 0, 15);
    int64_t shrink = std::clamp(e[boxlook::shrink], -1000, 1000), pos = std::clamp(e[boxlook::position], -1000, 1000);
    if (!(b.options & 2)) {
        // Shrinking lifts the bottom edge and keeps the top in place: with position 0, shrink 0
        // gives centre 48 and height 88, shrink 10 gives centre 28 and height 48, and both start
        // at row 4.
        int cy = static_cast<int>(pos * 4 - shrink * 2 + 48);
        int h = static_cast<int>(88 - shrink * 4);
        if (h > 0) {
            if (b.options & 4) centerbox(160, cy, 312, h, style, page);
            else centerfuz(160, cy, 312, h, style, page);
        }
    }
    int colour = e[boxlook::colour] > 0 ? std::min(e[boxlook::colour], 255) : uilook[13];
    int last = std::clamp(8 - b.showing, 0, 7);
    for (int k = 0; k <= last; ++k)
        edgeprint(b.lines[k], 7, static_cast<int>(10 * k + pos * 4 + 8), colour, page);
    if (b.showing > 1) {
        int before = b.showing--;
        int fresh = 8 - before;
        // A blank line appears without a sound. The sound number is stored plus one, with 0 for
        // none.
        if (fresh >= 0 && fresh < 8 && !blankline(b.lines[fresh]) && gen[genword::sfxtext] > 0)
        {
            playsfx(gen[genword::sfxtext] - 1);
            ++b.typingsounds;
        }
    }
    if (b.options & 1) {
        // The answer panel follows the box's lower edge, but jumps to the top when it would sit
        // too low: position 20 without shrink gives 180, which becomes 20.
        int64_t d = pos * 4 - shrink * 4 + 100;
        if (d > 160) d = 20;
        size_t longest = std::max(b.answer[0].size(), b.answer[1].size());
        centerbox(160, static_cast<int>(d + 12), static_cast<int>(10 + 8 * longest), 24, style, page);
        for (int i = 0; i < 2; ++i) {
            int c = b.choice.colour(i);
            edgeprint(b.answer[i], centretextx(b.answer[i], 160), static_cast<int>(d + 10 * i + 2), c, page);
        }
    }
}

void textboxchoicekeys()
{
    // The choice stays locked until the counter reaches 1, when the reveal is complete.
    if (walk.box.showing != 1) return;
    // Up and down pick an answer and stop at the ends; accepting is the
    // closing key's business (main loop step 7).
    walk.box.choice.update();
}

static DumpSection dumptextbox("textbox", [](nlohmann::json& out) {
    const TextBoxState& b = walk.box;
    if (b.showing <= 0) {
        out["textbox"] = nullptr;
        return;
    }
    out["textbox"] = {{"box", b.box}, {"counter", b.showing}, {"choice", b.choice.cursor},
                      {"lines", b.lines}, {"choices", (b.options & 1) != 0}};
});
