// Closing a text box: its conditional effects in their fixed order, then the
// next box or the end of the chain.
#include "world/textbox.h"

#include "audio/audio.h"
#include "gfx/input.h"
#include "script/scriptengine.h"
#include "state/gamestate.h"
#include "util/debuglog.h"
#include "world/autotags.h"
#include "world/camera.h"
#include "world/inventory.h"
#include "world/npc.h"
#include "world/party.h"
#include "world/walkabout.h"
#include "world/worlddeps.h"

#include <algorithm>
#include <utility>

void healparty()
{
    bool skipdead = genbit(genword::options, optionbit::innskipdead);
    for (int s = 0; s < 4; ++s) {
        if (partyslots[s] <= 0) continue;
        HeroStats& h = herostats[s];
        // With the option set, a hero at 0 HP is left wholly untouched, MP included.
        if (skipdead && h.cur[statword::hp] <= 0) continue;
        h.cur[statword::hp] = h.max[statword::hp];
        h.cur[statword::mp] = h.max[statword::mp];
        recomputelevelmp(s, h.cur[statword::level]);
    }
}

// Exchanges everything a roster slot holds.
static void swapslots(int a, int b)
{
    std::swap(partyslots[a], partyslots[b]);
    std::swap(heronames[a], heronames[b]);
    std::swap(herostats[a], herostats[b]);
    std::swap(heroexp[a], heroexp[b]);
    std::swap(levelmp[a], levelmp[b]);
    std::swap(battlemenus[a], battlemenus[b]);
    std::swap(spelllists[a], spelllists[b]);
    std::swap(equipment[a], equipment[b]);
    std::swap(herobits[a], herobits[b]);
    // The locks are bits, not array elements, so both are read before either is written; otherwise
    // the second write would copy the first slot's new value.
    bool la = readbit(lockedslots, 0, a), lb = readbit(lockedslots, 0, b);
    setbit(lockedslots, 0, a, lb);
    setbit(lockedslots, 0, b, la);
}

// Searches from one slot to the other, both included, in whichever direction the arguments run.
// Slots hold the hero number plus one, so passing hero -1 would match an empty slot; callers check
// with validhero first.
static int findhero(int hero, int from, int to)
{
    int step = from <= to ? 1 : -1;
    for (int s = from;; s += step) {
        if (partyslots[s] == hero + 1) return s;
        if (s == to) return -1;
    }
}

static bool validhero(int h)
{
    if (h >= 0 && h < maxheroes) return true;
    debuglog("text box names hero " + std::to_string(h) + " which does not exist");
    return false;
}

// Applies add or remove, then the move in or out of the active four, then the lock, each seeing
// the result of the one before. Heroes are given plus one, the sign picks the direction and 0
// means no change.
static void herochanges(const std::array<int32_t, 21>& c)
{
    if (c[boxcond::addhero] > 0 && validhero(c[boxcond::addhero] - 1)) {
        for (int s = 0; s < partysize; ++s)
            if (partyslots[s] == 0) {
                addhero(c[boxcond::addhero], s);
                break;
            }
    } else if (c[boxcond::addhero] < 0 && validhero(-c[boxcond::addhero] - 1)) {
        // The roster is counted so that the last remaining hero can't be removed.
        int roster = static_cast<int>(std::count_if(partyslots.begin(), partyslots.end(), [](int32_t v) { return v > 0; }));
        int s = findhero(-c[boxcond::addhero] - 1, 0, partysize - 1);
        if (s >= 0 && roster > 1) partyslots[s] = 0;
    }
    if (c[boxcond::herotoparty] > 0 && validhero(c[boxcond::herotoparty] - 1)) {
        // Searches from the far end, so a copy in reserve is found before one in the active party.
        // A result below 4 means the hero is already active, and with no free active slot nothing
        // moves.
        int s = findhero(c[boxcond::herotoparty] - 1, partysize - 1, 0);
        if (s >= 4)
            for (int a = 0; a < 4; ++a)
                if (partyslots[a] == 0) {
                    swapslots(s, a);
                    break;
                }
    } else if (c[boxcond::herotoparty] < 0 && validhero(-c[boxcond::herotoparty] - 1)) {
        // Only the active slots are searched here. The hero goes to the highest empty reserve
        // slot, or stays if there is none.
        int s = findhero(-c[boxcond::herotoparty] - 1, 3, 0);
        if (s >= 0)
            for (int r = partysize - 1; r >= 4; --r)
                if (partyslots[r] == 0) {
                    swapslots(s, r);
                    break;
                }
    }
    if (c[boxcond::herolock] != 0 && validhero(std::abs(c[boxcond::herolock]) - 1)) {
        int s = findhero(std::abs(c[boxcond::herolock]) - 1, 0, partysize - 1);
        // A negative word locks and a positive one unlocks: -3 sets the lock bit of the slot
        // holding hero 2, and 3 clears it.
        if (s >= 0) setbit(lockedslots, 0, s, c[boxcond::herolock] < 0);
    }
    // The changes above can empty the active party while reserves remain; the first reserve hero
    // then takes slot 0 so that there is a leader.
    if (activecount() == 0)
        for (int r = 4; r < partysize; ++r)
            if (partyslots[r] > 0) {
                swapslots(r, 0);
                break;
            }
    loadherosprites();
}

// Ends the whole chain of boxes, not each box in it: closetextbox skips this when another box
// follows, so the NPC in use and its old facing last through the conversation.
static void endbox()
{
    TextBoxState& b = walk.box;
    updateherotags();
    updateitemtags();
    loadherosprites();
    refreshnpcvisibility();
    int n = walk.npcinuse;
    if (n >= 0 && n < npcinstances && npcs[n].id > 0) {
        const NpcDef* d = npcdefof(npcs[n]);
        // An NPC whose facing word is 1 turns back to the direction saved in npcoldfacing.
        if (d && (*d)[npcword::facing] == 1) npcs[n].facing = walk.npcoldfacing & 3;
    }
    if (b.extras[boxlook::backdrop] > 0) {
        gen[genword::fullscreenpic2] = 0;
        refreshpage3();
    }
    b.extras.fill(0);
    b.showing = 0;
    b.box = -1;
    walk.npcinuse = -1;
    setkeys();
    // Clears the controls so that the key press which closed the box isn't also taken as a command
    // in the world, such as the vehicle keys read by vehiclestep.
    for (int i = 0; i < 8; ++i) ctrl[i] = 0;
}

void closetextbox()
{
    TextBoxState& b = walk.box;
    // A copy is needed because showtextbox overwrites walk.box.cond with the next box's words
    // while this box's are still in use.
    const auto c = b.cond;
    if (b.extras[boxlook::backdrop] > 0) {
        gen[genword::fullscreenpic2] = 0;
        refreshpage3();
    }
    // The answer's tag is set before any condition is tested, so the effects below can depend on
    // the answer.
    if (b.options & 1) textboxtag(b.answertag[b.choice.cursor & 1]);
    // Returns to the map's music: a positive word is a song number plus one, 0 means silence, and
    // a negative word goes back to the song noted when the box opened, if there was one.
    if (b.options & 8) {
        if (gmap[mapword::music] > 0) playsong(gmap[mapword::music] - 1);
        else if (gmap[mapword::music] == 0) stopsong();
        else if (b.restoresong >= 0) playsong(b.restoresong);
        else stopsong();
    }
    // The sum is made in 64 bits and held between 0 and 2000000000, so a price above the party's
    // gold leaves 0 rather than a debt.
    if (istag(c[boxcond::goldif], false))
        gold = static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(gold) + c[boxcond::gold], 0, 2000000000));
    // Battles, shops and inns are only requested through walk.req here; the remaining effects
    // still run before anything acts on them.
    if (istag(c[boxcond::battleif], false)) walk.req.battle = c[boxcond::battle];
    if (istag(c[boxcond::itemif], false)) {
        if (c[boxcond::item] > 0) additem(c[boxcond::item] - 1, 1);
        else if (c[boxcond::item] < 0) removeitem(-c[boxcond::item] - 1, 1);
    }
    if (istag(c[boxcond::shopif], false)) {
        // A value of 3 asks for shop 2, -3 puts 3 in the inn request, and 0 heals the party on the
        // spot.
        if (c[boxcond::shop] > 0) walk.req.shop = c[boxcond::shop] - 1;
        else if (c[boxcond::shop] < 0) walk.req.inn = -c[boxcond::shop];
        else {
            healparty();
            loadherosprites();
        }
    }
    if (istag(c[boxcond::heroesif], false)) herochanges(c);
    if (istag(c[boxcond::doorif], false)) {
        doortest(c[boxcond::door]);
        // Without a fade-in under way, the foe map under the leader's tile shortens the encounter
        // countdown, but never below 0.
        if (walk.fadein == 0) {
            int set = foemapset(floordiv20(trailx[0]), floordiv20(traily[0]));
            if (set > 0) walk.encountercountdown = std::max(walk.encountercountdown - formationfrequency(set), 0);
        }
        updatecamera();
    }
    if (istag(c[boxcond::nextif], false)) {
        if (c[boxcond::next] >= 0) {
            showtextbox(c[boxcond::next]);
            if (textboxshowing()) return;
            // The next box ran an "instead" script and shows nothing.
        }
        startscript(-c[boxcond::next], "textbox");
    }
    endbox();
}
