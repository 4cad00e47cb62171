// NPC definitions, instances and passability from outside: the party walks,
// NPCs move, push, are used and touched for a number of frames.
#include "state/gamestate.h"
#include "state/random.h"
#include "state/session.h"
#include "world/npc.h"
#include "world/party.h"
#include "world/textbox.h"
#include "world/vehicle.h"
#include "world/walkabout.h"

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    allocatestate();
    gen.resize(199);
    resetwalkabout();
    session.gamebase = "/nonexistent/vd_fuzz_npc";
    seedrandom(7);
    size_t at = 0;
    auto next = [&]() -> int32_t {
        if (at + 2 > size) return 0;
        int32_t v = static_cast<int16_t>(data[at] | (data[at + 1] << 8));
        at += 2;
        return v;
    };
    int w = (next() & 15) + 1, h = (next() & 15) + 1;
    maptiles[0] = mappass[0] = w;
    maptiles[1] = mappass[1] = h;
    gmap[mapword::edge] = next() & 3;
    gen[44] = next();
    gen[45] = next() & 3;
    gen[46] = next();
    for (int i = 0; i < (w * h + 1) / 2; ++i) mappass[2 + i] = next();
    for (auto& d : npcdefs)
        for (auto& v : d) v = next();
    for (int n = 0; n < 40; ++n) {
        npcs[n].x = next();
        npcs[n].y = next();
        npcs[n].id = next();
        npcs[n].facing = next();
        npcs[n].stepx = next() % 41;
        npcs[n].stepy = next() % 41;
    }
    partyslots[0] = 1;
    walkspeed.fill(4);
    trailx.fill((next() & 15) * 20);
    traily.fill((next() & 15) * 20);
    refreshnpcvisibility();
    for (int f = 0; f < 60; ++f) {
        int key = at < size ? data[at++] : f;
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
    return 0;
}
