// Script commands for saved games (save and load, slot queries, saved
// globals) and for remembered map state. Scripts number slots 1..32.
#include "state/gamestate.h"
#include "save/savefile.h"
#include "save/savegame.h"
#include "save/slotmenu.h"
#include "script/scriptcore.h"
#include "world/map.h"
#include "world/mapstate.h"
#include "world/npc.h"
#include "world/walkabout.h"

#include <vector>

namespace {

constexpr int maxglobal = 1024;

int32_t arg(int i) { return commandargs[static_cast<size_t>(i)]; }
bool scriptslot(int32_t slot) { return slot >= 1 && slot <= 32; }
void waitnow() { enterwait(scriptinsts[static_cast<size_t>(topscript)]); }

// Saves into slot (0-based) and tells the player when it failed.
bool saveforscript(int slot)
{
    if (savegame(slot)) return true;
    shownotice("Game NOT saved!");
    return false;
}

// The save menu: the chosen slot + 1 (0 or less when cancelled); a save
// that fails returns 0.
int32_t savemenu(bool save)
{
    const int slot = slotmenu(slotmode::save);
    if (slot < 0) return slot + 1;
    if (save && !saveforscript(slot)) return 0;
    return slot + 1;
}

// The map state the two arguments name: state slot b (0..31) or, for -1,
// the current map's own. False when b is neither.
bool statebase(int32_t b, std::string& base)
{
    if (b == -1) base = statename(walk.currentmap, "map");
    else if (b >= 0 && b <= 31) base = statename(b, "state");
    else return false;
    return true;
}

bool savecommands(int32_t id)
{
    const int32_t a = arg(0), b = arg(1), c = arg(2);
    switch (id) {
    case cmd::savemenu: resultregister = savemenu(true); return true;
    case cmd::savemenuandsave: resultregister = savemenu(a != 0); return true;
    case cmd::saveinslot: if (scriptslot(a)) resultregister = saveforscript(a - 1) ? 1 : 0; return true;
    case cmd::lastsaveslot: resultregister = rememberedslot; return true;
    case cmd::loadfromslot:
        if (scriptslot(a) && slotloadable(a - 1)) {
            scriptrequests.loadslot = a;
            waitnow();
        }
        return true;
    case cmd::loadmenu: {
        const int slot = slotmenu(slotmode::load);
        resultregister = slot + 1;
        if (a != 0 && slot >= 0) {
            scriptrequests.loadslot = slot + 1;
            waitnow();
        } else if (a != 0 && slot == slotmenuexit) {
            // Ends the game outright, not as a defeat: no death script.
            quittotitle = 2;
            waitnow();
        }
        return true;
    }
    case cmd::saveslotused: resultregister = scriptslot(a) && slotloadable(a - 1) ? 1 : 0; return true;
    case cmd::importglobals: {
        if (!scriptslot(a)) return true;
        std::vector<int32_t> saved;
        if (c == -1) {
            if (b >= 0 && b <= maxglobal && readsavedglobals(a - 1, b, b, saved)) resultregister = saved[0];
            return true;
        }
        if (b < 0 || c < b || c > maxglobal || !readsavedglobals(a - 1, b, c, saved)) return true;
        for (int g = b; g <= c; ++g) globals[static_cast<size_t>(g)] = saved[static_cast<size_t>(g - b)];
        return true;
    }
    case cmd::exportglobals:
        if (scriptslot(a) && b >= 0 && c >= b && c <= maxglobal)
            resultregister = writesavedglobals(a - 1, b, c, &globals[static_cast<size_t>(b)]) ? 1 : 0;
        return true;
    case cmd::deletesave: if (scriptslot(a)) resultregister = deleteslot(a - 1) ? 1 : 0; return true;
    case cmd::savemapstate: {
        std::string base;
        if (statebase(b, base)) savemapstateto(base, a & mappart::all);
        return true;
    }
    case cmd::loadmapstate: {
        std::string base;
        if (statebase(b, base)) {
            loadmapstatefrom(walk.currentmap, a & mappart::all, base, true);
            if (a & (mappart::npcs | mappart::npcdefs)) refreshnpcvisibility();
        }
        return true;
    }
    case cmd::resetmapstate: reloadmap(walk.currentmap, a & mappart::all); return true;
    case cmd::deletemapstate: deletemapstate(statename(walk.currentmap, "map"), a & mappart::all); return true;
    default: return false;
    }
}

// Before the general groups, after the main loop's own requests.
CommandGroup reg(5, savecommands);

} // namespace
