/*
 * Points the script engine's callbacks at the world's code; the text box and camera answers are
 * worked out from walk and gen at the moment of asking, so installing once is enough.
 */
#include "world/scripthooks.h"

#include "script/scriptengine.h"
#include "state/gamestate.h"
#include "world/camera.h"
#include "world/cmdargs.h"
#include "world/npc.h"
#include "world/walkabout.h"

#include <cstdlib>

int npcreference(int ref) { return npcinstanceref(ref); }

void installworldscripthooks()
{
    scripthooks.textboxshowing = [] { return walk.box.showing > 0; };
    scripthooks.refreshnpcvisibility = [] { refreshnpcvisibility(); };
    scripthooks.npcinstance = npcreference;
    scripthooks.cameramoving = [] {
        int mode = gen[genword::cameramode];
        return mode == cameramode::pan || mode == cameramode::focus;
    };
    scripthooks.showvalue = [](const std::string& text) { walk.debugmessage = text; };
}
