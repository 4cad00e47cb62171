// Geometry shared by the party, the NPCs and the vehicles: map bounds,
// passability, destination tiles, walls and edges, and the party trail.
#include "world/party.h"

#include "state/gamestate.h"
#include "world/vehicle.h"

#include "util/arith.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

int edgemode() { return gmap[mapword::edge]; }

int floordiv20(int32_t v)
{
    // Division truncates towards zero, so negative positions need the correction: -1 / 20 is 0 but
    // lies in tile -1, while -20 divides evenly and stays -1.
    int32_t q = v / 20;
    if (v % 20 != 0 && v < 0) --q;
    return q;
}

// Returns a tile's passability byte, or 0, meaning no walls, outside the map or past the end of
// the data.
int passat(int tx, int ty)
{
    int w = std::clamp(mappass[0], 0, 32000), h = std::clamp(mappass[1], 0, 32000);
    if (tx < 0 || ty < 0 || tx >= w || ty >= h) return 0;
    // Two cells share a word after the two size words, the even cell in the low byte. On a map 10
    // wide, tile (3, 1) is cell 13, the high byte of word 8.
    int64_t cell = static_cast<int64_t>(ty) * w + tx;
    int64_t element = 2 + cell / 2;
    if (element >= static_cast<int64_t>(mappass.size())) return 0;
    int32_t word = mappass[static_cast<size_t>(element)];
    return (cell & 1) ? (word >> 8) & 255 : word & 255;
}

// A positive step moves towards smaller positions, hence the subtraction. At 85 with 5 still to go
// the destination is 80, tile 4. The clamp limits the look ahead to one tile.
int desttile(int32_t pos, int32_t step)
{
    return floordiv20(static_cast<int32_t>(static_cast<int64_t>(pos) - std::clamp(step, -20, 20)));
}

static bool sameaxis(int a, int b, int size)
{
    if (edgemode() == 0 || size <= 0) return a == b;
    // On a map that wraps, tiles a whole map apart are the same: with width 30, tiles -1 and 29
    // differ by -30 and match.
    return (static_cast<int64_t>(a) - b) % size == 0;
}

bool samedest(int32_t ax, int32_t ay, int32_t asx, int32_t asy,
              int32_t bx, int32_t by, int32_t bsx, int32_t bsy)
{
    return sameaxis(desttile(ax, asx), desttile(bx, bsx), mapwidth()) &&
           sameaxis(desttile(ay, asy), desttile(by, bsy), mapheight());
}

// Neighbour passability, wrapped around the edges unless the map crops.
static int neighbour(int tx, int ty)
{
    int w = mapwidth(), h = mapheight();
    if (edgemode() != 0 && w > 0 && h > 0) {
        // The remainder of a negative number is negative, so w is added before the second
        // remainder: -1 becomes w - 1.
        tx = ((tx % w) + w) % w;
        ty = ((ty % h) + h) % h;
    }
    return passat(tx, ty);
}

// Tests the walls on both sides of the border being crossed and zeroes the blocked step, each axis
// on its own. Wall bits are 1 up, 2 right, 4 down and 8 left, so moving up checks bit 1 here and
// bit 4 in the tile above. A vehicle's blocking rule applies only when riding.
bool wallcheck(int tx, int ty, int32_t& sx, int32_t& sy, bool riding)
{
    int here = passat(tx, ty);
    bool cancelled = false;
    auto blockrule = [&](int pass) { return riding && tilerule(vehiclestate[vehword::blockedby], pass, false); };
    if (atstepstart(sy)) {
        if (sy > 0) {
            int n = neighbour(tx, ty - 1);
            if ((here & 1) || (n & 4) || blockrule(n)) sy = 0, cancelled = true;
        } else {
            int s = neighbour(tx, ty + 1);
            if ((here & 4) || (s & 1) || blockrule(s)) sy = 0, cancelled = true;
        }
    }
    if (atstepstart(sx)) {
        if (sx > 0) {
            int w = neighbour(tx - 1, ty);
            if ((here & 8) || (w & 2) || blockrule(w)) sx = 0, cancelled = true;
        } else {
            int e = neighbour(tx + 1, ty);
            if ((here & 2) || (e & 8) || blockrule(e)) sx = 0, cancelled = true;
        }
    }
    return cancelled;
}

bool wrapposition(int32_t& x, int32_t& y, int32_t& sx, int32_t& sy)
{
    int32_t pw = mapwidth() * 20, ph = mapheight() * 20;
    // One map size is added or taken away, which is enough only for a position less than a whole
    // map outside. The step is kept, so walking carries on across the edge.
    if (edgemode() == 1) {
        if (pw > 0) {
            if (x < 0) x += pw;
            else if (x >= pw) x -= pw;
        }
        if (ph > 0) {
            if (y < 0) y += ph;
            else if (y >= ph) y -= ph;
        }
        return false;
    }
    bool clamped = false;
    // The furthest position is the start of the last tile: 16 tiles give 320 - 20 = 300. Stopping
    // at an edge also cancels that axis's step.
    int32_t xmax = std::max(pw - 20, 0), ymax = std::max(ph - 20, 0);
    if (x < 0 || x > xmax) x = std::clamp(x, 0, xmax), sx = 0, clamped = true;
    if (y < 0 || y > ymax) y = std::clamp(y, 0, ymax), sy = 0, clamped = true;
    return clamped;
}


// The step holds the distance left, and position and step shrink together by at most speed. With 5
// to go at speed 4 it moves 4, then 1, so it never overshoots.
static void moveaxis(int32_t& pos, int32_t& step, int speed)
{
    if (step == 0 || speed <= 0) return;
    int64_t d = std::min<int64_t>(speed, std::abs(static_cast<int64_t>(step)));
    if (step > 0) step = clamp32(step - d), pos = clamp32(pos - d);
    else step = clamp32(step + d), pos = clamp32(pos + d);
}

void movebystep(int32_t& x, int32_t& y, int32_t& sx, int32_t& sy, int speed)
{
    moveaxis(x, sx, speed);
    moveaxis(y, sy, speed);
}

void shifttrail()
{
    // Runs from the end so that each entry is copied before it is overwritten. Entry 0 is left for
    // the leader's new place.
    for (int i = 15; i >= 1; --i) {
        trailx[i] = trailx[i - 1];
        traily[i] = traily[i - 1];
        traildir[i] = traildir[i - 1];
    }
}

void trailonleader(int from)
{
    for (int i = std::max(from, 1); i < 16; ++i) {
        trailx[i] = trailx[0];
        traily[i] = traily[0];
        traildir[i] = traildir[0];
    }
}

// Party members stand at entries 0, 5, 10 and 15, and this fills the four entries between each
// pair. Steps are rounded fifths of the gap: 20 gives 4 each, while 7 gives 1, 2, 3, 4 and leaves
// the rest to the last stretch.
void interpolatetrail()
{
    for (int h = 0; h < 3; ++h) {
        int a = 5 * h, b = a + 5;
        int32_t dx = static_cast<int32_t>(std::nearbyint((static_cast<double>(trailx[b]) - trailx[a]) / 5.0));
        int32_t dy = static_cast<int32_t>(std::nearbyint((static_cast<double>(traily[b]) - traily[a]) / 5.0));
        for (int i = 1; i < 5; ++i) {
            trailx[a + i] = trailx[a + i - 1] + dx;
            traily[a + i] = traily[a + i - 1] + dy;
            traildir[a + i] = traildir[a];
        }
    }
}

// Finds the slot of the k-th active hero, counting from 0 and skipping empty slots: with heroes in
// slots 0 and 2, k = 1 gives 2. Too large a k gives -1.
int activeslot(int k)
{
    for (int s = 0; s < 4; ++s)
        if (partyslots[s] > 0 && k-- == 0) return s;
    return -1;
}

int activecount()
{
    int c = 0;
    for (int s = 0; s < 4; ++s) c += partyslots[s] > 0;
    return c;
}
