// NPC definitions, instances, passability and vehicle records from outside:
// the party walks, uses and touches NPCs, mounts vehicles (by using a vehicle
// NPC, or at once from the first parameter) and rides them with the use and
// menu keys for a number of frames. Parts: parameters and keys, the vehicle
// lump, then the map words (passability, definitions, instances).
#include "state/gamestate.h"
#include "state/random.h"
#include "gfx/input.h"
#include "world/npc.h"
#include "world/party.h"
#include "world/textbox.h"
#include "world/vehicle.h"
#include "world/walkabout.h"

#include <cstdint>

#include "fuzz/fuzzmemdir.h"
#include "fuzz/fuzzscratch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto& game = fuzzscratch::newgame();
    const fuzzscratch::EndOfInput end;
    gen.resize(GenData::maxwords);
    seedrandom(7);
    auto parts = fuzzscratch::split(data, size, 3);
    fuzzscratch::Words p{parts[0]}, m{parts[2]};
    game.lump("veh", parts[1]);

    const int mount = p.next();
    int w = (p.next() & 15) + 1, h = (p.next() & 15) + 1;
    maptiles[0] = mappass[0] = w;
    maptiles[1] = mappass[1] = h;
    gmap[mapword::edge] = p.next() & 3;
    gen[genword::suspend] = p.next();
    gen[genword::cameramode] = p.next() & 3;
    gen[genword::cameraarg1] = p.next();
    partyslots[0] = 1;
    walkspeed.fill(4);
    trailx.fill((p.next() & 15) * 20);
    traily.fill((p.next() & 15) * 20);

    for (int i = 0; i < (w * h + 1) / 2; ++i) mappass[2 + i] = m.next();
    for (auto& d : npcdefs)
        for (auto& v : d) v = m.next();
    for (int n = 0; n < 40; ++n) {
        npcs[n].x = m.next();
        npcs[n].y = m.next();
        npcs[n].id = m.next();
        npcs[n].facing = m.next();
        npcs[n].stepx = m.next() % 41;
        npcs[n].stepy = m.next() % 41;
    }
    refreshnpcvisibility();
    if (mount & 1) mountvehicle(mount >> 1 & 31, mount >> 6);

    // One key byte a frame: bits 0-1 direction, 2 step, 3 use, 4-5 the
    // vehicle's use and menu keys.
    for (int f = 0; f < 60; ++f) {
        int key = p.at < p.bytes.size() ? p.byte() : f;
        ctrl[control::use] = key & 16 ? 2 : 0;
        ctrl[control::menu] = key & 32 ? 2 : 0;
        if (!textboxshowing() && stepx[0] == 0 && stepy[0] == 0) {
            traildir[0] = key & 3;
            if (key & 4) {
                static const int sx[4] = {0, -20, 0, 20}, sy[4] = {20, 0, -20, 0};
                stepx[0] = sx[key & 3];
                stepy[0] = sy[key & 3];
            } else if (key & 8) {
                usenpc(0);
            }
        }
        if (textboxshowing() && walk.box.showing == 1) closetextbox();
        vehicleframe();
        partystep();
        npcstep();
    }
    if (mount & 2) forcedismount();
    return 0;
}
