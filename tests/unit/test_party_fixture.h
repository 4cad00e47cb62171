// A tiny world for the party, NPC, vehicle, camera and text-box tests: a map
// of W x H tiles with hand-set passability and a one-hero party.
#pragma once

#include "core/processreset.h"
#include "state/gamestate.h"
#include "state/random.h"
#include "world/walkabout.h"

#include <gtest/gtest.h>

inline void setpass(int x, int y, int bits)
{
    int cell = x + y * mappass[0];
    int32_t& w = mappass[2 + cell / 2];
    if (cell & 1) w = (w & 0x00ff) | (bits << 8);
    else w = (w & 0xff00) | bits;
}

inline void makeworld(int w, int h, int edge = 0)
{
    resetprocess();
    gen.resize(199);
    maptiles[0] = mappass[0] = w;
    maptiles[1] = mappass[1] = h;
    gmap[mapword::edge] = edge;
    partyslots[0] = 1;
    herostats[0].cur[0] = herostats[0].max[0] = 10;
    walkspeed.fill(4);
    seedrandom(1);
}

// Puts the whole trail on tile (tx, ty) facing f.
inline void placeparty(int tx, int ty, int f = 2)
{
    trailx.fill(tx * 20);
    traily.fill(ty * 20);
    traildir.fill(f);
    stepx.fill(0);
    stepy.fill(0);
}

// Definition d (0-based) and an instance n of it on tile (tx, ty).
inline void placenpc(int n, int d, int tx, int ty, int movetype = 0, int speed = 4)
{
    npcdefs[d][2] = movetype;
    npcdefs[d][3] = speed;
    npcs[n] = NpcInstance{};
    npcs[n].x = tx * 20;
    npcs[n].y = ty * 20;
    npcs[n].id = d + 1;
    npcs[n].facing = 2;
}

// Directions as the main loop starts a step: 0 up, 1 right, 2 down, 3 left.
inline void startleaderstep(int dir)
{
    traildir[0] = dir;
    if (dir == 0) stepy[0] = 20;
    if (dir == 1) stepx[0] = -20;
    if (dir == 2) stepy[0] = -20;
    if (dir == 3) stepx[0] = 20;
}
