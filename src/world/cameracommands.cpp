// The camera commands scripts use: follow a hero or an NPC, pan, move to a
// tile, stand still at a position, and read the camera's position.
#include "script/scriptcore.h"
#include "state/gamestate.h"
#include "util/arith.h"
#include "world/camera.h"
#include "world/scripthooks.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Translates script camera commands into a mode and arguments in gen, which updatecamera then acts
// on. Only putcamera sets camerax and cameray itself, and the two pixel commands read them into
// resultregister. An argument the script did not pass reads as 0. An id that is not handled
// returns false.
int32_t argument(int i) { return i < currentargc ? commandargs[static_cast<size_t>(i)] : 0; }
// The camera position that centres a tile: 20 * tile - half the screen.
int32_t wrapmul20minus(int32_t v, int32_t sub) { return wrapsub(wrapmul(v, 20), sub); }

bool cameracommands(int32_t id)
{
    const int32_t a = argument(0), b = argument(1), c = argument(2);
    switch (id) {
    case cmd::camerafollowshero:
        gen[genword::cameramode] = cameramode::trail;
        // Heroes stand 5 trail entries apart: hero position 2 follows entry 10.
        gen[genword::cameraarg1] = std::clamp(a, 0, 3) * 5;
        return true;
    case cmd::camerafollowsnpc: {
        int n = npcreference(a);
        if (n < 0) return true;
        gen[genword::cameramode] = cameramode::npc;
        gen[genword::cameraarg1] = n;
        return true;
    }
    case cmd::pancamera: {
        // At least 1, because the frame count below divides by it.
        const int32_t speed = std::max(c, 1);
        gen[genword::cameramode] = cameramode::pan;
        gen[genword::cameraarg1] = std::clamp(a, 0, 3);
        // Tiles become frames: 3 tiles at speed 8 give 20 / 8 * 3 = 7.5, rounded to 8 frames.
        gen[genword::cameraarg2] = roundhalfeven(20.0 / speed * std::max(b, 0));
        gen[genword::cameraarg3] = std::max(c, 0);
        return true;
    }
    case cmd::focuscamera: {
        // std::abs of INT32_MIN does not fit in 32 bits, so that value is replaced by the largest
        // step.
        const int32_t speed = c == INT32_MIN ? INT32_MAX : std::abs(c);
        gen[genword::cameramode] = cameramode::focus;
        gen[genword::cameraarg1] = wrapmul20minus(a, 150);
        gen[genword::cameraarg2] = wrapmul20minus(b, 90);
        gen[genword::cameraarg3] = speed;
        gen[genword::cameraarg4] = speed;
        return true;
    }
    case cmd::putcamera:
        gen[genword::cameramode] = cameramode::still;
        camerax = a;
        cameray = b;
        return true;
    case cmd::cameraxpixel: resultregister = camerax; return true;
    case cmd::cameraypixel: resultregister = cameray; return true;
    default: return false;
    }
}

CommandGroup reg(30, cameracommands);

} // namespace
