// The camera: follow a trail entry or an NPC, pan, focus, or stand still.
#pragma once

namespace cameramode {
constexpr int still = -1, trail = 0, npc = 1, pan = 2, focus = 3;
}

void updatecamera();
