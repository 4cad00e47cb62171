// NPC definitions and instances: range-checked fields, visibility by tags and
// the per-frame step with its movement types, collisions and touch.
#include "world/npc.h"

#include "state/dumpstate.h"
#include "state/random.h"
#include "util/debuglog.h"
#include "world/party.h"
#include "world/vehicle.h"
#include "world/walkabout.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

// Visible and hidden instances (ids 5 and -5) both give npcdefs[4]: the sign of an id only says
// whether the NPC shows.
const NpcDef* npcdefof(const NpcInstance& c)
{
    // Widened before abs, since the smallest 32-bit id has no positive counterpart.
    int64_t id = std::abs(static_cast<int64_t>(c.id));
    if (id == 0) return nullptr;
    if (id > npcdefcount) {
        // One value for all callers: a run of lookups with the same bad id logs once, while two
        // bad ids taking turns log each time.
        static int64_t lastlogged = 0;
        if (id != lastlogged) debuglog("NPC id " + std::to_string(id) + " names no definition");
        lastlogged = id;
        return nullptr;
    }
    return &npcdefs[static_cast<size_t>(id - 1)];
}

// def counts from 0 here, while instance ids count from 1: id 1 uses def 0. A write out of range
// is logged and dropped.
void setnpcfield(int def, int word, int32_t value)
{
    if (word < 0 || word >= npcdefwords) {
        debuglog("Attempt to write NPC data out-of-range. offset=" + std::to_string(word) +
                 " value=" + std::to_string(value));
        return;
    }
    if (def < 0 || def >= npcdefcount) {
        debuglog("NPC definition " + std::to_string(def) + " out of range");
        return;
    }
    npcdefs[def][word] = value;
}

// A read out of range gives 0, which a caller cannot tell from a stored 0.
int32_t getnpcfield(int def, int word)
{
    if (word < 0 || word >= npcdefwords) {
        debuglog("Attempt to read NPC data out-of-range. offset=" + std::to_string(word));
        return 0;
    }
    if (def < 0 || def >= npcdefcount) {
        debuglog("NPC definition " + std::to_string(def) + " out of range");
        return 0;
    }
    return npcdefs[def][word];
}

// Id 0 is what makes a slot empty for the loops over npcs. Slots from count on keep their
// contents.
void clearnpcs(int count)
{
    count = std::clamp(count, 0, static_cast<int>(npcs.size()));
    for (int i = 0; i < count; ++i) {
        NpcInstance& c = npcs[i];
        c.x = c.y = c.stepx = c.stepy = c.id = c.facing = c.walk = 0;
    }
}

int32_t onetimetag(int32_t onetime)
{
    // Added in 64 bits and capped, so a huge number cannot wrap round to a valid tag; 5 gives tag
    // 1005.
    return static_cast<int32_t>(std::min<int64_t>(int64_t{1000} + onetime, INT32_MAX));
}

// Shows or hides by flipping the sign of the id, so a hidden NPC keeps its place and step for when
// it returns. Tag changes have no effect on NPCs until this runs.
void refreshnpcvisibility()
{
    for (int i = 0; i < npcinstances; ++i) {
        NpcInstance& c = npcs[i];
        const NpcDef* d = npcdefof(c);
        if (!d) continue;
        bool wanted = istag((*d)[npcword::tag1], true) && istag((*d)[npcword::tag2], true) &&
                      !istag(onetimetag((*d)[npcword::onetime]), false);
        // The negation cannot overflow: npcdefof has already limited the size of the id to
        // npcdefcount.
        if (c.id < 0 && wanted) c.id = -c.id;
        else if (c.id > 0 && !wanted) c.id = -c.id;
    }
}

// Unlike withintouch, this ignores joined map edges; it only tempers the random walk in
// choosemove.
static bool withintouchplain(const NpcInstance& c)
{
    return std::abs(static_cast<int64_t>(c.x) - trailx[0]) <= 20 && std::abs(static_cast<int64_t>(c.y) - traily[0]) <= 20;
}

// A step holds the pixels still to go, with the sign opposite to the movement: the destination is
// position minus step. Facing 0 at y 100 sets stepy 20 and heads for y 80.
static void startstep(NpcInstance& c)
{
    switch (c.facing & 3) {
    case 0: c.stepy = 20; break;
    case 1: c.stepx = -20; break;
    case 2: c.stepy = -20; break;
    default: c.stepx = 20; break;
    }
}

// How movement types 2 to 5 react to a blocked way: turn back, right, left or at random. Only the
// facing changes; choosemove starts the next step in it. Other types keep their facing.
static void bump(NpcInstance& c, int type)
{
    switch (type) {
    case 2: c.facing = (c.facing + 2) & 3; break;
    case 3: c.facing = (c.facing + 1) & 3; break;
    case 4: c.facing = (c.facing + 3) & 3; break;
    case 5: c.facing = randint(4); break;
    default: break;
    }
}

// Chase or avoid: the facing towards the leader on one axis; the shorter way
// round the edge on a wrapping map.
static int towardsleader(int32_t self, int32_t leader, int size, int less, int more)
{
    if (edgemode() == 1 && size > 0) {
        // Half the map in pixels. On a map 30 tiles wide this is 300: an NPC at x 20 with the
        // leader at 560 is below 260, so it goes left across the edge instead of 540 pixels right.
        int64_t half = static_cast<int64_t>(size) * 10;
        if (self < leader - half) return less;
        if (self > leader + half) return more;
    }
    if (leader < self) return less;
    if (leader > self) return more;
    // Level with the leader on this axis: a random facing, which may lie on either axis.
    return randint(4);
}

// Called by npcstep only for an NPC standing still, so a new step never overwrites one under way.
static void choosemove(NpcInstance& c, int type)
{
    switch (type) {
    case 1: {
        // Rolled in each frame the NPC stands: 5 in 100 near the leader, 25 in 100 elsewhere, so
        // it lingers where the party can reach it.
        int chance = withintouchplain(c) ? 5 : 25;
        if (randint(100) < chance) {
            c.facing = randint(4);
            startstep(c);
        }
        break;
    }
    // These walk straight on and differ only in how bump turns them.
    case 2: case 3: case 4: case 5:
        startstep(c);
        break;
    case 6: case 7: {
        // A coin toss picks the axis. On x the answers are left (3) and right (1), on y up (0) and
        // down (2).
        int f = randint(100) >= 50 ? towardsleader(c.x, trailx[0], mapwidth(), 3, 1)
                                   : towardsleader(c.y, traily[0], mapheight(), 0, 2);
        // Avoiding is chasing turned round: 3 becomes 1, 0 becomes 2.
        if (type == 7) f = (f + 2) & 3;
        c.facing = f;
        startstep(c);
        break;
    }
    case 8:
        // Walks on the spot: no step is set, so npcstep leaves this NPC before the movement code.
        c.walk = (c.walk + 1) & 3;
        break;
    default:
        break;
    }
}

// One axis of a destination tile, compared the way samedest compares it: the
// same tile, or the same tile modulo the map size when the map's edges join.
struct DestAxis {
    // True for edge modes 1 and 2 alike. It requires a positive size because matches divides by
    // it.
    bool modular;
    int64_t size;
    int tile;
    int64_t lo, hi;   // the pixel range that rounds down to tile

    // Tile 3 gives the range 60 to 79, tile -1 gives -20 to -1, matching floordiv20's rounding
    // down.
    DestAxis(int32_t pos, int32_t step, int mapsize)
        : modular(edgemode() != 0 && mapsize > 0), size(mapsize), tile(desttile(pos, step)),
          lo(int64_t(tile) * 20), hi(int64_t(tile) * 20 + 19)
    {
    }
    // Position and step shrink together while an NPC moves, so its destination stays the same for
    // the whole step: 100 with step 20 and 96 with step 16 both give 80.
    bool matches(int32_t pos, int32_t step) const
    {
        // The clamp looks one tile ahead at most: position 100 with step 40 gives 80, not 60.
        auto v = static_cast<int32_t>(static_cast<int64_t>(pos) - std::clamp(step, -20, 20));
        if (!modular) return v >= lo && v <= hi;
        // With size 30, tiles 0 and 30 differ by 30 and count as the same tile.
        return (static_cast<int64_t>(floordiv20(v)) - tile) % size == 0;
    }
};

// Collision tests at a step start; true when the step was cancelled.
static bool npcblocked(int n, NpcInstance& c, const NpcDef& d)
{
    int type = d[npcword::movetype];
    // wallcheck gets the steps by reference and cancels them itself; the tests further down have
    // to zero them.
    if (!genbit(genword::suspend, suspendbit::npcwallsonly) &&
        wallcheck(floordiv20(c.x), floordiv20(c.y), c.stepx, c.stepy, false)) {
        bump(c, type);
        return true;
    }
    // This bit lifts the tests against other NPCs and against the leader; walls answer to their
    // own bit above.
    if (genbit(genword::suspend, suspendbit::npcwalls)) return false;
    // Every other NPC is tested against this one's destination: work that out
    // once, so that each test is a subtraction and a range check.
    const DestAxis ax(c.x, c.stepx, mapwidth()), ay(c.y, c.stepy, mapheight());
    for (int m = 0; m < npcinstances; ++m) {
        const NpcInstance& o = npcs[m];
        // Hidden NPCs and empty slots block nobody.
        if (m == n || o.id <= 0) continue;
        if (ax.matches(o.x, o.stepx) && ay.matches(o.y, o.stepy)) {
            c.stepx = c.stepy = 0;
            bump(c, type);
            return true;
        }
    }
    // NPCs with activation 2 are used by stepping on them, so they and the leader may share a
    // tile.
    if (d[npcword::activation] != 2 &&
        samedest(trailx[0], traily[0], stepx[0], stepy[0], c.x, c.y, c.stepx, c.stepy)) {
        c.stepx = c.stepy = 0;
        // npcstep has just advanced walk, so an NPC held up by the leader turns away on one try in
        // four and otherwise waits for the way to clear.
        if (c.walk == 3) bump(c, type);
        return true;
    }
    return false;
}

void npcstep()
{
    bool r = riding();
    for (int n = 0; n < npcinstances; ++n) {
        NpcInstance& c = npcs[n];
        if (c.id <= 0) continue;
        const NpcDef* dp = npcdefof(c);
        if (!dp) continue;
        const NpcDef& d = *dp;
        // Brings any stored value into 0 to 3, so -1 becomes 3.
        c.facing &= 3;
        c.walk &= 3;
        const bool ridden = r && n == vehiclestate[vehword::npc];
        // A mounted vehicle simply copies the leader. While the party is getting on or off it goes
        // on below, so a step of its own can still finish.
        if (ridden && !(vehiclestate[vehword::transition] & (vehbit::walkon | vehbit::finish | vehbit::walkoff))) {
            c.x = trailx[0];
            c.y = traily[0];
            c.facing = traildir[0] & 3;
            c.walk = walkframe[0] & 3;
            continue;
        }
        // A vehicle mounted between tiles (a boat under way, or one pulled
        // back by the use key) finishes its step before the party walks on:
        // mounting waits for it to stand still.
        int type = d[npcword::movetype], speed = d[npcword::speed];
        // These conditions only stop new steps from being chosen: an NPC in use, or all NPCs when
        // suspended, still finish a step already begun.
        if (!ridden && type > 0 && (speed > 0 || type == 8) && n != walk.npcinuse &&
            !genbit(genword::suspend, suspendbit::npcs) && c.stepx == 0 && c.stepy == 0)
            choosemove(c, type);
        if (c.stepx == 0 && c.stepy == 0) continue;

        c.walk = (c.walk + 1) & 3;
        // Collisions are tested only when a whole number of tiles is left to go; between tiles the
        // way was already checked.
        bool cancelled = (atstepstart(c.stepx) || atstepstart(c.stepy)) && npcblocked(n, c, d);
        if (!cancelled) {
            // Even an NPC of speed 0 can be given a step, by pushnpc for example. It is dropped
            // here, or the NPC would stay in a step it can never finish.
            if (speed != 0) movebystep(c.x, c.y, c.stepx, c.stepy, speed);
            else c.stepx = c.stepy = 0;
            // Being clamped at the map edge counts as hitting a wall.
            if (wrapposition(c.x, c.y, c.stepx, c.stepy)) bump(c, type);
        }
        // Reached only by NPCs that had a step this frame, even a cancelled one. Touch caused by
        // the leader walking into an NPC is handled in collide.
        if (!ridden && d[npcword::activation] == 1 && !textboxshowing() &&
            withintouch(static_cast<int64_t>(c.x) - trailx[0], static_cast<int64_t>(c.y) - traily[0]))
            usenpc(1, n);
    }
}

// Stored field by field, not NPC by NPC: all x, then all y, id, facing, walk, stepx and stepy.
// With count 300 and position 0, NPC 2 has its x at 2 and its y at 302. Values falling outside the
// buffer are skipped one by one.
void packnpcs(int count, int32_t* buffer, int cap, int position)
{
    count = std::clamp(count, 0, static_cast<int>(npcs.size()));
    auto put = [&](int field, int i, int32_t v) {
        int64_t at = static_cast<int64_t>(position) + static_cast<int64_t>(field) * count + i;
        if (at >= 0 && at < cap) buffer[at] = v;
    };
    for (int i = 0; i < count; ++i) {
        const NpcInstance& c = npcs[i];
        put(0, i, c.x); put(1, i, c.y); put(2, i, c.id); put(3, i, c.facing);
        put(4, i, c.walk); put(5, i, c.stepx); put(6, i, c.stepy);
    }
}

// count and position must equal those given to packnpcs, as they fix the layout. Missing values
// read as 0: with count 300 and a buffer of 600, every id becomes 0 and those slots end up empty.
void unpacknpcs(int count, const int32_t* buffer, int cap, int position)
{
    count = std::clamp(count, 0, static_cast<int>(npcs.size()));
    auto get = [&](int field, int i) -> int32_t {
        int64_t at = static_cast<int64_t>(position) + static_cast<int64_t>(field) * count + i;
        return (at >= 0 && at < cap) ? buffer[at] : 0;
    };
    for (int i = 0; i < count; ++i) {
        NpcInstance& c = npcs[i];
        c.x = get(0, i); c.y = get(1, i); c.id = get(2, i); c.facing = get(3, i) & 3;
        c.walk = get(4, i) & 3; c.stepx = get(5, i); c.stepy = get(6, i);
    }
}

static DumpSection dumpnpcs("npcs", [](nlohmann::json& out) {
    nlohmann::json list = nlohmann::json::array();
    for (int i = 0; i < npcinstances; ++i) {
        const NpcInstance& c = npcs[i];
        // Empty slots are left out, hence the index in each entry. Hidden NPCs are listed, with
        // their negative id.
        if (c.id == 0) continue;
        list.push_back({{"index", i}, {"x", c.x}, {"y", c.y}, {"stepx", c.stepx}, {"stepy", c.stepy},
                        {"id", c.id}, {"facing", c.facing}, {"walk", c.walk}});
    }
    out["npcs"] = list;
});
