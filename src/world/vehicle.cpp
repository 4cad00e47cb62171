// Riding: the vehicle state machine of mounting, rising, descending and
// dismounting, and the use and menu keys while riding.
#include "world/vehicle.h"

#include "script/scriptengine.h"
#include "state/gamestate.h"
#include "state/session.h"
#include "util/debuglog.h"
#include "world/party.h"
#include "world/textbox.h"
#include "world/walkabout.h"
#include "world/worlddeps.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

// Bits 16 and 32 of the passability byte are the two vehicle flags. Rules outside 1 to 8 give the
// caller's default: mounting and dismounting pass true, so an unset rule permits them, while
// wallcheck passes false, so it blocks nothing.
bool tilerule(int rule, int pass, bool deflt)
{
    bool a = pass & 16, b = pass & 32;
    switch (rule) {
    case 1: return a;
    case 2: return b;
    case 3: return a && b;
    case 4: return a || b;
    case 5: return !a;
    case 6: return !b;
    case 7: return !a && !b;
    case 8: return true;
    default: return deflt;
    }
}

void loadvehiclerecord(int v, std::array<int32_t, 40>& words)
{
    words.fill(0);
    std::array<uint8_t, vehiclerecordbytes> bytes{};
    int got = readfixedrecord(lumppath("veh"), vehiclerecordbytes, v, bytes.data());
    if (got < vehiclerecordbytes)
        debuglog("vehicle " + std::to_string(v) + " record missing or short (" + std::to_string(got) + " bytes)");
    // A short read leaves zeros in the missing words, so the record is still usable, with those
    // settings at 0.
    for (int i = 0; i < 40; ++i)
        words[i] = static_cast<int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
}

static int fixspeed(int s) { return s == 3 ? 10 : s; }
static int32_t& vbits() { return vehiclestate[vehword::transition]; }

static void setridingtag(bool on)
{
    if (vehiclestate[vehword::ridingtag] > 1) settag(vehiclestate[vehword::ridingtag], on);
}

// Starts riding, but leaves the current state alone if the number is negative or the leader's tile
// fails the mounting rule. The party isn't on board yet: the walkon bit makes later vehiclestep
// calls bring it to the vehicle.
void mountvehicle(int npc, int v)
{
    if (v < 0) {
        debuglog("vehicle " + std::to_string(v) + " does not exist");
        return;
    }
    std::array<int32_t, 40> rec;
    loadvehiclerecord(v, rec);
    if (!tilerule(rec[vehword::mountfrom], passat(floordiv20(trailx[0]), floordiv20(traily[0])), true)) return;
    vehiclestate.fill(0);
    for (int i = vehword::speed; i <= vehword::height; ++i) vehiclestate[i] = rec[i];
    vehiclestate[vehword::riding] = -1;
    vehiclestate[vehword::npc] = npc;
    // The leader's speed must be saved before it is replaced; endriding restores it.
    vehiclestate[vehword::savedspeed] = walkspeed[0];
    walkspeed[0] = 10;
    vbits() |= vehbit::walkon;
    setridingtag(true);
}

// The vehicle's own NPC, or nullptr when the index is out of range.
static NpcInstance* vehiclenpc()
{
    int n = vehiclestate[vehword::npc];
    if (n < 0 || n >= npcinstances) return nullptr;
    return &npcs[n];
}

static int actionresult(int32_t action)
{
    // A text box n is reported as n + 1 so that 1 stays the main menu.
    return action > 0 ? action + 1 : action;
}

// Halves go to the even neighbour under the default rounding mode: 1.5 and 2.5 both give 2, and
// 0.5 gives 0.
static int32_t hroundeven(double v) { return static_cast<int32_t>(std::nearbyint(v)); }

// Moves the party towards (gx, gy); when everyone has arrived the transition
// bit b ends. Returns the action result of that moment (0 nothing).
static int converge(int32_t gx, int32_t gy, int b, bool wrapped)
{
    int c = activecount(), arrived = 0;
    for (int k = 0; k < 4; ++k) {
        // Missing party members count as arrived, so the test for four holds for a party of any
        // size.
        if (k >= c) {
            ++arrived;
            continue;
        }
        int e = 5 * k;
        // Anyone within one frame's stride snaps to the goal; at speed 10 a gap of 8 closes at
        // once instead of being overshot.
        int near = std::max(walkspeed[k], 4);
        auto axis = [&](int32_t& pos, int32_t& step, int32_t goal) {
            if (std::abs(static_cast<int64_t>(pos) - goal) <= near) {
                pos = goal;
                step = 0;
            } else if (step == 0) {
                // A positive step moves towards smaller positions.
                step = pos > goal ? 20 : -20;
                // When the goal lies across the map's edge, the short way is the opposite
                // direction.
                if (wrapped) step = -step;
            }
        };
        axis(trailx[e], stepx[k], gx);
        axis(traily[e], stepy[k], gy);
        if (trailx[e] == gx && traily[e] == gy) ++arrived;
    }
    if (arrived < 4) return 0;
    vbits() &= ~b;
    int result = actionresult(vehiclestate[vehword::onmount]);
    walkspeed[0] = fixspeed(vehiclestate[vehword::speed]);
    stepx.fill(0);
    stepy.fill(0);
    // Walking off leads to the end of the ride; walking on leads to the rise, or straight to
    // riding when the vehicle has no height.
    if (b == vehbit::walkoff) vbits() |= vehbit::finish;
    else if (vehiclestate[vehword::height] != 0) vbits() |= vehbit::rise;
    return result;
}

static void leaderstepahead()
{
    switch (traildir[0] & 3) {
    case 0: stepy[0] = 20; break;
    case 1: stepx[0] = -20; break;
    case 2: stepy[0] = -20; break;
    default: stepx[0] = 20; break;
    }
}

// The end of riding shared by the finish bit and forcedismount.
static void endriding()
{
    // The tag, saved speed and NPC index are all read from vehiclestate, so they must be used
    // before it is cleared. Callers fetch the dismount action beforehand for the same reason.
    setridingtag(false);
    walkspeed[0] = fixspeed(vehiclestate[vehword::savedspeed]);
    if (NpcInstance* v = vehiclenpc()) v->stepx = v->stepy = 0;
    vehiclestate.fill(0);
    trailz.fill(0);
    trailonleader(1);
    walk.encountercountdown = randomcountdown();
}

// Set when the last vehiclestep finished a dismount, so that its result is
// started with the dismount trigger name.
static bool lastdismounted = false;

// Moves the ride through its phases: walkon, rise, free riding with no bits set, descend,
// testdismount, then walkoff or finish. The blocks run in sequence, so one call may pass through
// several. Returns 0 for nothing, 1 for the menu, n + 1 for text box n, or a negated script
// number.
int vehiclestep(int tx, int ty, bool wrapped, bool textshowing)
{
    lastdismounted = false;
    if (!riding()) return 0;
    int result = 0;
    int32_t height = vehiclestate[vehword::height];
    if (vbits() & vehbit::walkon) {
        NpcInstance* v = vehiclenpc();
        if (!v) {
            debuglog("vehicle NPC " + std::to_string(vehiclestate[vehword::npc]) + " out of range");
            vbits() &= ~vehbit::walkon;
        } else if (v->stepx == 0 && v->stepy == 0) {
            // The party gathers only once the vehicle's NPC stands still, since its position is
            // the goal.
            result = converge(v->x, v->y, vehbit::walkon, wrapped);
        }
    }
    if (vbits() & vehbit::rise) {
        bool all = true;
        for (int k = 0; k < 4; ++k) {
            // Climbs by half the remaining gap, kept between 1 and 4: from 17 to a height of 20 it
            // goes 19, then 20. The minimum of 1 is needed because half of 1 rounds to 0.
            if (trailz[k] < height)
                trailz[k] += std::max(1, std::min(4, hroundeven((static_cast<double>(height) - trailz[k]) / 2)));
            all = all && trailz[k] >= height;
        }
        if (all) vbits() &= ~vehbit::rise;
    }
    if (vbits() & vehbit::descend) {
        bool all = true;
        for (int k = 0; k < 4; ++k) {
            // The amount grows with the distance already fallen, so the descent starts slowly:
            // from 20 it goes 19, 18, 17, 15, 13, 9. It may pass below 0, which is reset once all
            // have landed.
            if (trailz[k] > 0)
                trailz[k] -= std::max(1, std::min(4, hroundeven((static_cast<double>(height) - trailz[k]) / 2)));
            all = all && trailz[k] <= 0;
        }
        if (all) {
            for (int k = 0; k < 4; ++k) trailz[k] = 0;
            vbits() = (vbits() & ~vehbit::descend) | vehbit::testdismount;
        }
    }
    if (vbits() & vehbit::testdismount) {
        vbits() &= ~vehbit::testdismount;
        // If the tile refuses, a flying vehicle climbs again and a ground vehicle simply goes on
        // riding.
        if (tilerule(vehiclestate[vehword::dismountonto], passat(tx, ty), true)) {
            trailonleader(1);
            trailz.fill(0);
            if (vehicleoption(vehopt::dismountahead)) {
                vbits() |= vehbit::walkoff;
                // Goals are positions, not tiles, hence the factor 20.
                vehiclestate[vehword::goalx] = tx * 20;
                vehiclestate[vehword::goaly] = ty * 20;
            } else {
                vbits() |= vehbit::finish;
            }
        } else if (height != 0) {
            vbits() |= vehbit::rise;
        }
    }
    if (vbits() & vehbit::finish) {
        bool ahead = vehicleoption(vehopt::dismountahead) && !vehicleoption(vehopt::aheaduntested);
        // Read now because endriding clears vehiclestate.
        int32_t action = vehiclestate[vehword::ondismount];
        endriding();
        if (ahead) leaderstepahead();
        lastdismounted = true;
        result = actionresult(action);
        return result;
    }
    // This comes after the finish block, so when the walk ends and converge sets the finish bit,
    // riding ends on the next call.
    if (vbits() & vehbit::walkoff) {
        int r = converge(vehiclestate[vehword::goalx], vehiclestate[vehword::goaly], vehbit::walkoff, wrapped);
        if (r) result = r;
    }
    // The keys work only between phases, with no text box open and the player not suspended; each
    // also needs the leader to be standing still.
    if (vbits() == 0 && !textshowing && !genbit(genword::suspend, suspendbit::player)) {
        for (int key = 0; key < 2; ++key) {
            if (ctrl[4 + key] <= 1 || stepx[0] != 0 || stepy[0] != 0) continue;
            // Words 12 and 13 hold the actions of the two keys: -1 opens the menu, 0 dismounts,
            // and a positive number is a script, negated to fit the return convention.
            int32_t action = vehiclestate[12 + key];
            if (action == -1) result = 1;
            else if (action == 0) {
                stepx[0] = stepy[0] = 0;
                vbits() |= height != 0 ? vehbit::descend : vehbit::testdismount;
            } else if (action > 0) result = -action;
        }
    }
    return result;
}

// Ends the ride at once, without descending or testing the tile, and starts the dismount action
// itself instead of returning it.
void forcedismount()
{
    if (!riding()) return;
    bool ahead = vehicleoption(vehopt::dismountahead) && !vehicleoption(vehopt::aheaduntested);
    int32_t action = vehiclestate[vehword::ondismount];
    if (ahead) leaderstepahead();
    endriding();
    if (action > 0) showtextbox(action);
    else if (action < 0) startscript(-action, "dismount");
}

bool vehicleframe()
{
    if (!riding()) return false;
    int tx = floordiv20(trailx[0]), ty = floordiv20(traily[0]);
    bool wrapped = false;
    // With both options set, the tile in front of the leader is the one tested and walked to;
    // otherwise it is the leader's own.
    if (vehicleoption(vehopt::dismountahead) && vehicleoption(vehopt::aheaduntested)) {
        static const int dx[4] = {0, 1, 0, -1}, dy[4] = {-1, 0, 1, 0};
        int f = traildir[0] & 3, w = mapwidth(), h = mapheight();
        tx += dx[f];
        ty += dy[f];
        // Facing left at tile 0 of a map 30 wide gives -1, which becomes 29. The flag tells
        // converge to walk over the edge instead of back across the map.
        if (w > 0 && (tx < 0 || tx >= w)) tx = (tx + w) % w, wrapped = true;
        if (h > 0 && (ty < 0 || ty >= h)) ty = (ty + h) % h, wrapped = true;
    }
    // The dismount result names the script the dismount starts; the others
    // come from the vehicle's keys.
    int r = vehiclestep(tx, ty, wrapped, textboxshowing());
    // Only the menu key yields 1, since actionresult turns text boxes into 2 or more; true asks
    // the caller to open the menu.
    if (r == 1) return true;
    if (lastdismounted) {
        if (r > 1) showtextbox(r - 1);
        else if (r < 0) startscript(-r, "dismount");
        return false;
    }
    if (r > 1) showtextbox(r - 1);
    else if (r < 0) startscript(-r, "vehicle");
    return false;
}
