// The per-frame party step: collisions at step starts, the trail, movement,
// harm tiles, map edges and what happens when the leader's step ends.
#include "world/party.h"

#include "script/scriptengine.h"
#include "state/gamestate.h"
#include "util/debuglog.h"
#include "world/camera.h"
#include "world/npc.h"
#include "world/vehicle.h"
#include "world/walkabout.h"
#include "world/worlddeps.h"

#include <algorithm>
#include <cstdlib>

WalkState walk;

void resetwalkabout() { walk = WalkState{}; }

static bool suspended(int bit) { return genbit(genword::suspend, bit); }

// Differences on a non-cropping map are reduced by the map size less a tile,
// keeping their sign, before the touch distance is tested.
bool withintouch(int64_t dx, int64_t dy)
{
    if (edgemode() != 0) {
        // On a map 30 tiles wide this is 580, so an NPC at x 0 and a leader at 580, neighbours
        // across the edge, differ by 0 after the reduction. A map one tile wide gives 0, which the
        // tests below keep from being a divisor.
        int64_t mw = static_cast<int64_t>(mapwidth()) * 20 - 20, mh = static_cast<int64_t>(mapheight()) * 20 - 20;
        if (mw > 0) dx %= mw;
        if (mh > 0) dy %= mh;
    }
    return std::abs(dx) <= 20 && std::abs(dy) <= 20;
}

// push 1 allows all directions, 2 vertical and 3 horizontal ones, 4 to 7 only up, right, down or
// left. Just the step is set; npcstep later tests it for obstacles and moves the NPC.
static void pushnpc(NpcInstance& c, int push, int facing)
{
    switch (facing) {
    case 0: if (push == 1 || push == 2 || push == 4) c.stepy = 20; break;
    case 2: if (push == 1 || push == 2 || push == 6) c.stepy = -20; break;
    case 3: if (push == 1 || push == 3 || push == 7) c.stepx = 20; break;
    case 1: if (push == 1 || push == 3 || push == 5) c.stepx = -20; break;
    default: break;
    }
}

static void collide(int k)
{
    // Hero k stands at trail entry 5k, so the four use entries 0, 5, 10 and 15.
    int e = 5 * k;
    int tx = floordiv20(trailx[e]), ty = floordiv20(traily[e]);
    bool r = riding();
    // Returning here skips the NPC tests as well: whoever passes walls also passes NPCs.
    if (walk.walkthrough || (r && vehicleoption(vehopt::passwalls)) || tilerule(vehiclestate[vehword::ignorewalls], passat(tx, ty), false))
        return;
    if (!atstepstart(stepx[k]) && !atstepstart(stepy[k])) return;
    if (!suspended(suspendbit::herowalls) && vehiclestate[vehword::transition] == 0)
        wallcheck(tx, ty, stepx[k], stepy[k], r);
    // During a vehicle transition nothing blocks, so the party can walk onto the vehicle or off
    // it.
    if (suspended(suspendbit::npcwalls) || vehiclestate[vehword::transition] != 0) return;
    for (int n = 0; n < npcinstances; ++n) {
        NpcInstance& c = npcs[n];
        if (c.id == 0) continue;   // an empty slot: most of them
        const NpcDef* d = npcdefof(c);
        if (!d || c.id <= 0 || (*d)[npcword::activation] == 2) continue;
        if (!samedest(c.x, c.y, c.stepx, c.stepy, trailx[e], traily[e], stepx[k], stepy[k])) continue;
        // The hero stops even when the NPC can be pushed; it has to move away before the way is
        // free.
        stepx[k] = stepy[k] = 0;
        if ((*d)[npcword::push] > 0 && c.stepx == 0 && c.stepy == 0) pushnpc(c, (*d)[npcword::push], traildir[e] & 3);
        if (k == 0 && (*d)[npcword::activation] == 1 && withintouch(static_cast<int64_t>(c.x) - trailx[0], static_cast<int64_t>(c.y) - traily[0])) usenpc(1, n);
    }
}

static void harm(int k)
{
    // Unless the trail is suspended, followers move only as the leader's trail shifts, so the
    // leader's step decides for all of them.
    int j = suspended(suspendbit::trail) ? k : 0;
    // Harm falls in the frame a step ends, not on each frame spent standing on the tile.
    if (!walk.movedthisframe[j] || stepx[j] != 0 || stepy[j] != 0) return;
    int e = 5 * k;
    if (!(passat(floordiv20(trailx[e]), floordiv20(traily[e])) & 64)) return;
    int s = activeslot(k);
    if (s >= 0) {
        int64_t hp = static_cast<int64_t>(herostats[s].cur[statword::hp]) - gmap[mapword::harmdamage];
        // Hit points 3 less 10 damage end at 0, and negative damage heals up to the maximum. The
        // inner max keeps the upper bound from falling below 0, which std::clamp does not allow.
        herostats[s].cur[statword::hp] = static_cast<int32_t>(std::clamp<int64_t>(hp, 0, std::max(herostats[s].max[statword::hp], 0)));
    }
    if (gmap[mapword::harmflash] != 0) walk.req.harmflash = gmap[mapword::harmflash];
    gameover = partydefeated();
}

static void stepend()
{
    walk.forcestepend = false;
    int tx = floordiv20(trailx[0]), ty = floordiv20(traily[0]);
    bool r = riding();
    if (!suspended(suspendbit::npcwalls) && (!r || vehicleoption(vehopt::steponnpcs))) {
        for (int n = 0; n < npcinstances; ++n) {
            NpcInstance& c = npcs[n];
            if (c.id == 0) continue;
            const NpcDef* d = npcdefof(c);
            if (!d || c.id <= 0 || (*d)[npcword::activation] != 2 || (r && n == vehiclestate[vehword::npc])) continue;
            // Compares exact positions, so an NPC between tiles is not stepped on.
            if (c.x == trailx[0] && c.y == traily[0]) usenpc(1, n);
        }
    }
    if (!r || vehicleoption(vehopt::doors)) doortest(-1);
    if (walk.fadein == 0) {
        // A vehicle with its own encounter set replaces that of the tile.
        int set = (r && vehiclestate[vehword::encounters] > 0) ? vehiclestate[vehword::encounters] : foemapset(tx, ty);
        if (set > 0) walk.encountercountdown = std::max(walk.encountercountdown - formationfrequency(set), 0);
    }
    // A door may have moved the party: the script hears where the leader
    // stands now.
    if (gmap[mapword::eachstep] > 0)
        startscript(gmap[mapword::eachstep], "eachstep", {floordiv20(trailx[0]), floordiv20(traily[0]), traildir[0]});
}

// Collisions come first because they may cancel steps: a blocked leader must not shift the trail.
// The camera comes last, after a door may have moved the party.
void partystep()
{
    for (int k = 0; k < 4; ++k) collide(k);

    if (suspended(suspendbit::trail)) {
        // With the trail suspended each hero walks by its own step, so only those moving are
        // animated.
        for (int k = 0; k < 4; ++k)
            if (stepx[k] != 0 || stepy[k] != 0) walkframe[k] = (walkframe[k] + 1) & 3;
    } else if (stepx[0] != 0 || stepy[0] != 0) {
        shifttrail();
        for (int k = 0; k < 4; ++k) walkframe[k] = (walkframe[k] + 1) & 3;
    }

    for (int k = 0; k < 4; ++k) {
        int e = 5 * k;
        walk.movedthisframe[k] = false;
        if (stepx[k] != 0 || stepy[k] != 0) {
            movebystep(trailx[e], traily[e], stepx[k], stepy[k], walkspeed[k]);
            walk.movedthisframe[k] = true;
        }
        if (k == 0 || genbit(genword::options, optionbit::caterpillar)) harm(k);
        wrapposition(trailx[e], traily[e], stepx[k], stepy[k]);
    }

    // movedthisframe keeps a standing leader, whose steps are 0, from ending a step every frame;
    // forcestepend asks for one without movement. A step of 40 also counts when it comes down to
    // 20.
    if (stepx[0] % 20 == 0 && stepy[0] % 20 == 0 && (walk.movedthisframe[0] || walk.forcestepend)) stepend();
    updatecamera();
}

bool partydefeated()
{
    // One hero with hit points left settles it. A party with no occupied slot counts as defeated.
    for (size_t s = 0; s < 4; ++s) {
        if (partyslots[s] <= 0) continue;
        if (herostats[s].cur[statword::hp] > 0 || herostats[s].max[statword::hp] < 1) return false;
    }
    return true;
}
