// Drawing the heroes in screen order and loading their walkabout sprites.
#include "world/party.h"

#include "data/palette.h"
#include "data/records.h"
#include "gfx/video.h"
#include "state/gamestate.h"
#include "state/session.h"
#include "world/npc.h"
#include "world/vehicle.h"

#include <algorithm>

// Defined in npcdraw.cpp; this declaration has to be kept the same as the one there.
void drawwalkframe(int row, int frame, int palslot, int x, int y, int page);

// k is a place among the occupied slots, not a slot number; loadherosprites numbers the sprite
// sets the same way.
static void drawhero(int k, int page)
{
    if (k >= activecount()) return;   // its sprite rows hold no hero
    int e = 5 * k;
    int32_t sx, sy;
    int64_t y = static_cast<int64_t>(traily[e]) + gmap[mapword::footoffset];
    if (!spriteonscreen(trailx[e], static_cast<int32_t>(y), sx, sy)) return;
    int frame = (traildir[e] & 3) * 2 + (walkframe[k] & 3) / 2;
    drawwalkframe(5 * k, frame, k, sx, sy - trailz[e], page);
}

void drawheroes(int page)
{
    const int32_t bits = vehiclestate[vehword::transition];
    const bool leader = vehicleoption(vehopt::leadervisible), party = vehicleoption(vehopt::partyvisible);
    // Once mounting is over the party is hidden inside the vehicle, unless an option shows it.
    if (riding() && !(bits & (vehbit::walkon | vehbit::finish | vehbit::walkoff)) && !leader && !party) return;
    // Without the caterpillar, or with only the leader shown on a vehicle, one sprite is drawn.
    if (!genbit(genword::options, optionbit::caterpillar) || (riding() && leader)) {
        int64_t sx = static_cast<int64_t>(trailx[0]) - camerax;
        int64_t sy = static_cast<int64_t>(traily[0]) + gmap[mapword::footoffset] - cameray - trailz[0];
        if (sx < -20 || sx > 340 || sy < -20 || sy > 220) return;   // nothing of it would show
        drawwalkframe(0, (traildir[0] & 3) * 2 + (walkframe[0] & 3) / 2, 0, static_cast<int>(sx), static_cast<int>(sy), page);
        return;
    }
    bool drawn[4] = {false, false, false, false};
    // Each round draws the remaining hero highest on the map, so those further down cover those
    // behind. With y values 60, 40, 60, 80 the order is 1, 0, 2, 3; on a tie the lower number is
    // drawn first and lies underneath.
    for (int round = 0; round < 4; ++round) {
        int best = -1;
        for (int k = 0; k < 4; ++k)
            if (!drawn[k] && (best < 0 || traily[5 * k] < traily[5 * best])) best = k;
        drawn[best] = true;
        drawhero(best, page);
    }
}

void loadherosprites()
{
    // Counts occupied slots only: heroes in slots 0 and 2 get sprite sets 0 and 1.
    int n = 0;
    setrecordtarget(nullptr, 0, 1600, 2);
    for (int s = 0; s < 4; ++s) {
        if (partyslots[s] <= 0) continue;
        int pic = herostats[s].max[statword::walkpicture], pal = herostats[s].max[statword::walkpalette];
        loadpal16(walkpalettes.data(), static_cast<int>(walkpalettes.size()), n, pal, 4, pic);
        loadrecordbytes(lumppath("pt4"), pic, 5 * n);
        ++n;
    }
    Page& p2 = vpage(2);
    // Blanks the sets left over, so that no picture of a hero who has gone stays in page 2.
    for (; n < 4; ++n)
        std::fill(p2.begin() + 5 * n * pagewidth, p2.begin() + (5 * n + 5) * pagewidth, static_cast<uint8_t>(uilook[0]));
}
