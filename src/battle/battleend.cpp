// The screens after a won fight, one after another: gold and experience,
// level-ups, spells learned, items found. Each waits for use or cancel; one
// with nothing to say is passed at once. Found items reach the inventory
// when their screen shows them.
#include "battle/battleview.h"

#include "audio/audio.h"
#include "battle/battle.h"
#include "battle/battlerecords.h"
#include "data/font.h"
#include "data/records.h"
#include "gfx/input.h"
#include "gfx/text.h"
#include "state/gamestate.h"

namespace {

// Where the spell and item screens are in their lists.
int learnedat = -1;   // hero * 96 + list * 24 + slot of the spell shown
int itemat = -1;      // found-items entry shown

void box(int page) { centerfuz(160, 30, 280, 50, 1, page); }
void line(const std::string& t, int y, int page) { edgeprint(t, centretextx(t, 160), y, uilook[13], page); }

bool confirmed() { return ctrl[control::use] > 1 || ctrl[control::menu] > 1; }

// The next learned spell after position p, or -1.
int nextlearned(int p)
{
    for (int q = p + 1; q < 4 * 96; ++q) {
        const int h = q / 96, j = (q % 96) / 24, k = q % 24;
        if (learnedspell(h, j, k)) return q;
    }
    return -1;
}

std::string itemname(Battle& b, int item)
{
    const auto& r = battleitem(b, item);
    return readwidetext(r.data(), static_cast<int>(r.size()), 0, 8, 0);
}

} // namespace

void runendscreens(Battle& b)
{
    if (b.endscreen == 1 && !bview.victorysong) {
        bview.victorysong = true;
        learnedat = -1;
        itemat = -1;
        if (gen[3] > 0 && currentsong() != gen[3] - 1) playsong(gen[3] - 1);
    }
    const bool ok = confirmed();
    bool levelled = false;
    for (int h = 0; h < herofighters; ++h)
        levelled = levelled || (partyslots[static_cast<size_t>(h)] > 0 && herostats[static_cast<size_t>(h)].max[12] > 0);

    // Moving on: a confirmation leaves the screen shown, an empty screen is
    // passed in the same frame.
    if (b.endscreen == 1 && (ok || (b.rewardgold == 0 && b.rewardexp == 0))) b.endscreen = 2;
    else if (b.endscreen == 2 && ok) b.endscreen = 3, learnedat = nextlearned(-1);
    else if (b.endscreen == 3 && ok) learnedat = nextlearned(learnedat);
    else if (b.endscreen == 4 && ok) ++itemat;

    if (b.endscreen == 2 && !levelled) b.endscreen = 3, learnedat = nextlearned(-1);
    if (b.endscreen == 3 && learnedat < 0) b.endscreen = 4, itemat = 0;
    if (b.endscreen == 4) {
        if (itemat < 0) itemat = 0;
        if (itemat >= static_cast<int>(b.founditems.size()) || b.founditems[static_cast<size_t>(itemat)].count == 0) {
            b.endscreen = -1;
            return;
        }
    }

    const int page = drawpage;
    switch (b.endscreen) {
    case 1:
        box(page);
        if (b.rewardgold > 0) line(b.captions.foundgold + numtext(b.rewardgold) + " " + b.captions.gold + "!", 16, page);
        if (b.rewardexp > 0) line(b.captions.gained + numtext(b.rewardexp) + " " + b.captions.exp + "!", 28, page);
        break;
    case 2:
        box(page);
        for (int h = 0; h < herofighters; ++h) {
            const int32_t n = herostats[static_cast<size_t>(h)].max[12];
            if (partyslots[static_cast<size_t>(h)] <= 0 || n <= 0) continue;
            const std::string& name = b.name[static_cast<size_t>(h)];
            line(n == 1 ? b.captions.levelup + " " + name : std::to_string(n) + " " + b.captions.levelsfor + " " + name,
                 12 + 10 * h, page);
        }
        break;
    case 3: {
        const int h = learnedat / 96, j = (learnedat % 96) / 24, k = learnedat % 24;
        const int32_t spell = spelllists[static_cast<size_t>(h)][static_cast<size_t>(j)][static_cast<size_t>(k)] - 1;
        const Attack& a = battleattack(b, spell);
        const std::string sname = a.valid() ? readwidetext(a.w.data(), static_cast<int>(a.w.size()), atkword::name, 10, 1) : "";
        box(page);
        line(b.name[static_cast<size_t>(h)] + b.captions.learned + sname, 22, page);
        break;
    }
    case 4: {
        FoundItem& f = b.founditems[static_cast<size_t>(itemat)];
        if (bview.itemshown != itemat) {
            bview.itemshown = itemat;
            takefounditem(b, itemat);
        }
        box(page);
        const std::string name = itemname(b, f.item);
        line(f.count == 1 ? b.captions.founda + " " + name : b.captions.found + numtext(f.count) + " " + name, 22, page);
        break;
    }
    default: break;
    }
}
