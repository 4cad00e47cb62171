// Using an NPC: found in front of the leader (or walking into or out of that
// tile), touched, stepped on, or chosen by a script.
#include "world/npc.h"

#include "script/scriptengine.h"
#include "util/arith.h"
#include "util/debuglog.h"
#include "world/autotags.h"
#include "world/inventory.h"
#include "world/party.h"
#include "world/textbox.h"
#include "world/vehicle.h"
#include "world/walkabout.h"

#include <cstdint>
#include <cstdlib>

static int sign(int32_t v) { return (v > 0) - (v < 0); }

// The instance standing on, walking into or walking out of the tile in front
// of the leader; one walking out of it is turned back. -1 none.
static int findinfront()
{
    static const int dx[4] = {0, 20, 0, -20}, dy[4] = {-20, 0, 20, 0};
    int f = traildir[0] & 3;
    int64_t tx = static_cast<int64_t>(trailx[0]) + dx[f], ty = static_cast<int64_t>(traily[0]) + dy[f];
    if (edgemode() != 0) {
        int64_t pw = static_cast<int64_t>(mapwidth()) * 20, ph = static_cast<int64_t>(mapheight()) * 20;
        if (pw > 0) tx = ((tx % pw) + pw) % pw;
        if (ph > 0) ty = ((ty % ph) + ph) % ph;
    }
    for (int i = 0; i < npcinstances; ++i) {
        NpcInstance& c = npcs[i];
        if (c.id <= 0 || (riding() && i == vehiclestate[vehword::npc])) continue;
        if (c.x == tx && c.y == ty) return i;
        if ((c.stepx != 0) == (c.stepy != 0)) continue;   // between tiles on exactly one axis
        int64_t destx = static_cast<int64_t>(c.x) - c.stepx, desty = static_cast<int64_t>(c.y) - c.stepy;
        if (destx == tx && desty == ty) return i;
        int64_t originx = destx + 20 * sign(c.stepx), originy = desty + 20 * sign(c.stepy);
        if (originx == tx && originy == ty) {
            if (c.stepx != 0) c.stepx = -sign(c.stepx) * (20 - std::abs(c.stepx));
            if (c.stepy != 0) c.stepy = -sign(c.stepy) * (20 - std::abs(c.stepy));
            return i;
        }
    }
    return -1;
}

void usenpc(int source, int n)
{
    if (source == 0) n = findinfront();
    if (n < 0 || n >= npcinstances) {
        if (source != 0) debuglog("usenpc: NPC " + std::to_string(n) + " out of range");
        return;
    }
    NpcInstance& c = npcs[n];
    const NpcDef* dp = npcdefof(c);
    if (!dp) return;
    const NpcDef d = *dp;   // a script or box below may change the definitions
    walk.npcinuse = n;
    walk.npcsource = source;
    if (source == 0 && d[npcword::activation] == 2) {
        walk.npcinuse = -1;
        return;
    }
    if (d[npcword::item] > 0) additem(d[npcword::item] - 1, 1);   // 0 none; below, no item
    if (d[npcword::facing] < 2) {
        walk.npcoldfacing = c.facing;
        c.facing = (traildir[0] + 2) & 3;
    }
    if (d[npcword::onetime] > 0) settag(onetimetag(d[npcword::onetime]), true);
    if (d[npcword::script] > 0) startscript(d[npcword::script], "NPC", {d[npcword::scriptarg], -(n + 1)});
    if (d[npcword::vehicle] != 0) mountvehicle(n, clamp32(static_cast<int64_t>(d[npcword::vehicle]) - 1));
    bool box = d[npcword::textbox] > 0;
    if (box) showtextbox(d[npcword::textbox]);
    else walk.npcinuse = -1;
    updateherotags();
    updateitemtags();
    if (!box) refreshnpcvisibility();
}
