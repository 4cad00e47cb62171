// Shared by the world's script-command families: arguments as the script
// gave them, and NPC references resolved the way scripts name NPCs.
#pragma once

#include "script/scriptcore.h"
#include "util/arith.h"

#include <cstdint>

// Argument i, or 0 when the script left it out.
inline int32_t cmdarg(int i) { return i < currentargc ? commandargs[static_cast<size_t>(i)] : 0; }

// Instance index (0..299) that a script's NPC reference names: -1 - n is
// instance n (free or not), 0..35 the first visible instance of that
// definition; -1 when it names nothing.
int npcinstanceref(int32_t ref);
// The reference scripts use for instance n.
inline int32_t npcref(int n) { return -(n + 1); }

// A walk of n tiles in direction d (0 up, 1 right, 2 down, 3 left): the
// remaining distances, positive towards up or left.
inline void startwalk(int32_t& sx, int32_t& sy, int d, int32_t tiles)
{
    const int32_t dist = clamp32(static_cast<int64_t>(tiles) * 20);
    switch (d) {
    case 0: sy = dist; break;
    case 1: sx = wrapneg(dist); break;
    case 2: sy = wrapneg(dist); break;
    default: sx = dist; break;
    }
}
