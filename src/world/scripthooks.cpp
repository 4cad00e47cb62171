#include "world/scripthooks.h"

#include "script/scriptengine.h"
#include "state/gamestate.h"
#include "world/camera.h"
#include "world/npc.h"
#include "world/walkabout.h"

#include <cstdlib>

int npcreference(int ref)
{
    if (ref < 0) {
        int n = -1 - ref;
        return (n >= 0 && n < npcinstances && npcs[static_cast<size_t>(n)].id != 0) ? n : -1;
    }
    if (ref >= npcdefcount) return -1;
    for (int n = 0; n < npcinstances; ++n) {
        int32_t id = npcs[static_cast<size_t>(n)].id;
        if (id != 0 && id != INT32_MIN && std::abs(id) - 1 == ref) return n;
    }
    return -1;
}

void installworldscripthooks()
{
    scripthooks.textboxshowing = [] { return walk.box.showing > 0; };
    scripthooks.refreshnpcvisibility = [] { refreshnpcvisibility(); };
    scripthooks.npcinstance = npcreference;
    scripthooks.cameramoving = [] {
        int mode = gen[genword::cameramode];
        return mode == cameramode::pan || mode == cameramode::focus;
    };
}
