// Camera modes (gen 45) with their arguments in gen 46 to 49.
#include "world/camera.h"

#include "util/arith.h"

#include "state/gamestate.h"
#include "util/debuglog.h"
#include "world/party.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

// Moves the camera by one frame according to the mode and arguments held in gen. Following modes
// recompute camerax and cameray from a target through follow, while pan and focus shift the
// present position and store their progress back into gen, so they need one updatecamera call per
// frame. When pan or focus has finished, the mode becomes still and later calls leave the position
// alone.
static int32_t bound(int32_t v, int32_t lo, int32_t hi) { return v > hi ? hi : std::max(v, lo); }

// One line per bad target, not one per frame.
static void logtarget(const char* what, int value)
{
    static int lastlogged = -0x7fffffff;
    if (value == lastlogged) return;
    lastlogged = value;
    debuglog(std::string("camera follows ") + what + " " + std::to_string(value) + " which does not exist; following the leader");
}


// Places x, y at (150, 90) in the 320 by 200 view, which centres a 20-pixel tile: 160 - 10 and 100
// - 10. In edge mode 0 the view is held to the map: 30 tiles across allow camerax 0 to 600 - 320 =
// 280.
static void follow(int32_t x, int32_t y)
{
    camerax = clamp32(static_cast<int64_t>(x) - 150);
    cameray = clamp32(static_cast<int64_t>(y) - 90);
    if (edgemode() == 0) {
        camerax = bound(camerax, 0, mapwidth() * 20 - 320);
        cameray = bound(cameray, 0, mapheight() * 20 - 200);
    }
}

// Moves one focus axis; returns the step left (0 once the target is reached).
static int32_t focusaxis(int32_t& cam, int32_t target, int32_t step)
{
    if (cam == target || step <= 0) return 0;
    // Taken in 64 bits because the distance between two 32-bit positions can exceed 32 bits.
    int64_t diff = static_cast<int64_t>(target) - cam;
    // Slows the camera near its target. With distance 4 and step 4, the step drops to 3 and 1
    // pixel remains; the next frame drops it to 2, moves that pixel and returns 0.
    if (std::abs(diff) <= step && step > 1) --step;
    int32_t d = static_cast<int32_t>(std::min<int64_t>(step, std::abs(diff)));
    cam = clamp32(static_cast<int64_t>(cam) + (diff > 0 ? d : -d));
    return cam == target ? 0 : step;
}

void updatecamera()
{
    switch (static_cast<int32_t>(gen[genword::cameramode])) {
    case cameramode::trail: {
        int e = gen[genword::cameraarg1];
        if (e < 0 || e > 15) logtarget("trail entry", e), e = 0;
        follow(trailx[e], traily[e]);
        break;
    }
    case cameramode::npc: {
        int n = gen[genword::cameraarg1];
        if (n < 0 || n >= npcinstances) {
            logtarget("NPC", n);
            follow(trailx[0], traily[0]);
        } else {
            follow(npcs[n].x, npcs[n].y);
        }
        break;
    }
    case cameramode::pan:
        if (gen[genword::cameraarg2] > 0) {
            int32_t d = gen[genword::cameraarg3];
            switch (gen[genword::cameraarg1]) {
            case 0: cameray = clamp32(static_cast<int64_t>(cameray) - d); break;
            case 1: camerax = clamp32(static_cast<int64_t>(camerax) + d); break;
            case 2: cameray = clamp32(static_cast<int64_t>(cameray) + d); break;
            case 3: camerax = clamp32(static_cast<int64_t>(camerax) - d); break;
            default: break;
            }
            gen[genword::cameraarg2] = gen[genword::cameraarg2] - 1;
        }
        // Tested outside the block above, so a pan that starts with a count of 0 also ends at
        // once.
        if (gen[genword::cameraarg2] <= 0) gen[genword::cameramode] = cameramode::still;
        break;
    case cameramode::focus: {
        int32_t sx = focusaxis(camerax, gen[genword::cameraarg1], gen[genword::cameraarg3]);
        int32_t sy = focusaxis(cameray, gen[genword::cameraarg2], gen[genword::cameraarg4]);
        // The steps left are stored for the next frame; an axis that has arrived holds 0 and stays
        // put while the other goes on.
        gen[genword::cameraarg3] = sx;
        gen[genword::cameraarg4] = sy;
        if (sx == 0 && sy == 0) gen[genword::cameramode] = cameramode::still;
        if (camerax < -320 || camerax > mapwidth() * 20 || cameray < -200 || cameray > mapheight() * 20)
            gen[genword::cameramode] = cameramode::still;
        break;
    }
    default:
        break;
    }
}
