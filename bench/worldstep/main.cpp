// One frame of the living world (party step and NPC step) with 300 NPCs of
// mixed movement types on a 64 x 64 map while the party walks, timed against
// the 55 ms frame budget. The baseline, measured in the same run, is a plain
// pass that copies every NPC record once, so that the ratio shows what the
// movement rules cost over merely touching the data.
#include "state/gamestate.h"
#include "state/random.h"
#include "world/npc.h"
#include "world/party.h"
#include "world/walkabout.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

static void setupworld()
{
    allocatestate();
    gen.resize(199);
    resetwalkabout();
    seedrandom(42);
    const int w = 64, h = 64;
    maptiles[0] = mappass[0] = w;
    maptiles[1] = mappass[1] = h;
    for (int i = 0; i < w * h / 2; i += 7) mappass[2 + i] = 0x0102;   // a few walls
    const int speeds[4] = {2, 4, 5, 10};
    for (int d = 0; d < 36; ++d) {
        npcdefs[d][2] = d % 9;          // every movement type
        npcdefs[d][3] = speeds[d % 4];
        npcdefs[d][7] = d % 8;
    }
    for (int n = 0; n < npcinstances; ++n) {
        npcs[n].x = (n % 60 + 2) * 20;
        npcs[n].y = (n / 60 * 12 + 2) * 20;
        npcs[n].id = n % 36 + 1;
        npcs[n].facing = n & 3;
    }
    partyslots[0] = 1;
    herostats[0].cur[0] = herostats[0].max[0] = 10;
    walkspeed.fill(4);
    trailx.fill(600);
    traily.fill(600);
}

static double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

int main()
{
    setupworld();
    using clock = std::chrono::steady_clock;
    const int frames = 3000;
    std::vector<double> world, base;
    std::vector<NpcInstance> copy(npcs.size());
    for (int f = 0; f < frames; ++f) {
        if (stepx[0] == 0 && stepy[0] == 0) {
            int dir = (f / 40) & 3;
            traildir[0] = dir;
            if (dir == 0) stepy[0] = 20;
            if (dir == 1) stepx[0] = -20;
            if (dir == 2) stepy[0] = -20;
            if (dir == 3) stepx[0] = 20;
        }
        auto t0 = clock::now();
        partystep();
        npcstep();
        auto t1 = clock::now();
        std::copy(npcs.begin(), npcs.end(), copy.begin());
        auto t2 = clock::now();
        world.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        base.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
    }
    double mw = median(world), mb = median(base);
    std::printf("world step (party + 300 NPCs): median %.4f ms over %d frames\n", mw, frames);
    std::printf("baseline (copy the NPC records): median %.4f ms\n", mb);
    std::printf("ratio to baseline %.1f; ratio to the 55 ms frame budget %.5f (goal: at most 0.3 ms)\n",
                mb > 0 ? mw / mb : 0.0, mw / 55.0);
    return 0;
}
