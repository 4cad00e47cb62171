// Drawing the NPCs and loading their walkabout sprites into page 2.
#include "world/npc.h"

#include "data/palette.h"
#include "data/records.h"
#include "gfx/video.h"
#include "state/session.h"
#include "world/party.h"
#include "world/vehicle.h"
#include "world/worlddeps.h"

#include <array>

// A walkabout frame: 20 x 20 pixels of 4 bits, 200 bytes, eight per set.
void drawwalkframe(int row, int frame, int palslot, int x, int y, int page)
{
    // Frame 5 starts 1000 bytes into the set; each palette slot takes 16 entries.
    drawpagesprite(2, (frame & 7) * 200, row, 20, 20, walkpalettes.data(), static_cast<int>(walkpalettes.size()),
                   palslot * 16, x, y, page, true);
}

// On screen, or one map width or height away on a wrapping map; gives the
// screen position that shows.
bool spriteonscreen(int32_t x, int32_t y, int32_t& sx, int32_t& sy)
{
    // The margin of 20 on the left and top keeps sprites that are partly in view.
    auto inside = [](int64_t px, int64_t py) {
        return px >= static_cast<int64_t>(camerax) - 20 && px <= static_cast<int64_t>(camerax) + 340 &&
               py >= static_cast<int64_t>(cameray) - 20 && py <= static_cast<int64_t>(cameray) + 200;
    };
    int64_t pw = static_cast<int64_t>(mapwidth()) * 20, ph = static_cast<int64_t>(mapheight()) * 20;
    // 0 comes first, so the unshifted place wins. On a map 600 pixels wide with camerax 0, a
    // sprite at x 590 fails there, then shows at -10 through the shift of -1.
    const int64_t offs[3] = {0, -1, 1};
    for (int64_t ox : offs)
        for (int64_t oy : offs) {
            if ((ox != 0 || oy != 0) && edgemode() != 1) continue;
            int64_t px = x + ox * pw, py = y + oy * ph;
            if (inside(px, py)) {
                sx = static_cast<int32_t>(px - camerax);
                sy = static_cast<int32_t>(py - cameray);
                return true;
            }
        }
    return false;
}

void drawnpcs(int page)
{
    for (int n = 0; n < npcinstances; ++n) {
        const NpcInstance& c = npcs[n];
        if (c.id <= 0 || !npcdefof(c)) continue;
        int32_t sx, sy;
        if (!spriteonscreen(c.x, static_cast<int32_t>(static_cast<int64_t>(c.y) + gmap[mapword::footoffset]), sx, sy)) continue;
        // Only the ridden vehicle is lifted, by the leader's height. Its shadow stays at ground
        // level.
        int32_t elevation = (riding() && n == vehiclestate[vehword::npc]) ? trailz[0] : 0;
        if (elevation > 0 && !vehicleoption(vehopt::noshadow)) {
            // Two overlapping rectangles make a shadow with its corners cut off.
            rectangle(sx + 6, sy + 13, 8, 5, uilook[17], page);
            rectangle(sx + 5, sy + 14, 10, 3, uilook[17], page);
        }
        // Rows 0 to 19 and palette slots 0 to 3 belong to the four heroes, so id 1 uses row 20 and
        // slot 4. Facing 2 with walk 3 gives frame 5; each picture lasts two walk values.
        drawwalkframe(5 * (c.id - 1) + 20, (c.facing & 3) * 2 + (c.walk & 3) / 2, c.id + 3, sx, sy - elevation, page);
    }
}

// Rows and palette slots must agree with drawnpcs, where id is d + 1. A changed picture or palette
// word shows only once the sprites are loaded again.
void loadnpcsprites()
{
    setrecordtarget(nullptr, 0, 1600, 2);
    for (int d = 0; d < npcdefcount; ++d) {
        loadrecordbytes(lumppath("pt4"), npcdefs[d][npcword::picture], 5 * d + 20);
        loadpal16(walkpalettes.data(), static_cast<int>(walkpalettes.size()), d + 4, npcdefs[d][npcword::palette], 4,
                  npcdefs[d][npcword::picture]);
    }
}
