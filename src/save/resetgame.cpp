#include "save/resetgame.h"

#include "core/mainloop.h"
#include "data/gendata.h"
#include "data/palette.h"
#include "script/scriptengine.h"
#include "state/gamestate.h"
#include "state/session.h"
#include "util/fileutil.h"

#include <algorithm>
#include <cctype>

void clearmapstates()
{
    for (const std::string& name : searchdir(session.workingdir + "/*.tmp", 239)) {
        std::string lower = name;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        if (lower.rfind("map", 0) == 0 || lower.rfind("state", 0) == 0) safekill(workfile(name));
    }
}

void resetgame()
{
    walk.currentmap = 0;
    trailx[0] = 0;
    traily[0] = 0;
    traildir[0] = 0;
    walk.encountercountdown = 0;
    camerax = 0;
    cameray = 0;
    gold = 0;
    loadgeneraldata();
    for (NpcInstance& n : npcs) n = NpcInstance{};
    for (int t = 0; t <= 126; ++t) tags[static_cast<size_t>(t)] = 0;
    partyslots.fill(0);
    herostats = {};
    battlemenus = {};
    spelllists = {};
    levelmp = {};
    heroexp = {};
    heronames = {};
    for (InventorySlot& s : inventory) s = InventorySlot{0, 0, 0, std::string(11, ' ')};
    equipment = {};
    lockedslots.fill(0);
    globals.fill(0);
    vehiclestate.fill(0);
    for (ScriptString& s : scripttexts) s = ScriptString{"", 0, 0, 15, 0, 0};
    loadpalette(masterpalette, gen[genword::masterpal]);
    clearmapstates();
    stopallscripts();
}
