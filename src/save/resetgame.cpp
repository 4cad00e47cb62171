/*
 * Puts the live game state back to its starting values in one straight pass, then drops the
 * remembered map states and stops the scripts. General data is reloaded before the palette,
 * because the palette number is read from it. Tags 0..126 are cleared, the same 127 that a slot
 * stores.
 */
#include "save/resetgame.h"

#include "data/gendata.h"
#include "data/palette.h"
#include "script/scriptengine.h"
#include "state/gamestate.h"
#include "state/session.h"
#include "world/mapstate.h"
#include "world/walkabout.h"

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
    for (auto& shop : shopstock) shop.fill(0);
    lockedslots.fill(0);
    globals.fill(0);
    vehiclestate.fill(0);
    for (ScriptString& s : scripttexts) s = ScriptString{"", 0, 0, 15, 0, 0};
    loadpalette(masterpalette, gen[genword::masterpal]);
    clearmapstates();
    stopallscripts();
}
