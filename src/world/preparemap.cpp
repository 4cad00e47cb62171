#include "world/preparemap.h"

#include "audio/audio.h"
#include "battle/levels.h"
#include "core/gamestate.h"
#include "core/mainloop.h"
#include "world/autotags.h"
#include "world/doors.h"
#include "world/map.h"
#include "world/mapstate.h"
#include "world/npc.h"
#include "world/party.h"
#include "world/textbox.h"
#include "world/tileanim.h"
#include "world/vehicle.h"
#include "world/walkabout.h"
#include "script/scriptengine.h"
#include "util/errors.h"

int randomcountdown() { return randomrange(100, 60); }

void preparemap()
{
    // Leaving the previous map: maps that ask to be remembered keep their
    // changed NPCs and tiles in the working directory (gmap still holds the
    // previous map's header here).
    if (walk.previousmap >= 0) {
        if (gmap[17] == 1) savemapstate(walk.previousmap, mappart::npcdefs | mappart::npcs, "map");
        if (gmap[18] == 1) savemapstate(walk.previousmap, mappart::tiles | mappart::passability, "map");
    }
    walk.previousmap = walk.currentmap;
    const int map = walk.currentmap;

    if (!restoremapheader(map, "map")) loadmapheader(map);

    if (!genbit(genword::suspend, suspendbit::mapmusic)) {
        if (gmap[1] > 0) {
            playsong(gmap[1] - 1);
        } else if (gmap[1] == 0) {
            stopsong();
        } else if (walk.afterbattle) {
            if (walk.songtorestore >= 0) playsong(walk.songtorestore);
            else stopsong();
        }
    }

    walk.mapnametext = mapname(map);

    if (gmap[18] >= 2) {
        loadtilemap(map);
        loadpassmap(map);
    } else {
        loadmapstate(map, mappart::tiles | mappart::passability, "map", false);
    }

    if (!walk.afterbattle) {
        walk.mapnamecount = gmap[4];
        if (gmap[17] >= 2) {
            loadnpcdefs(map);
            loadnpclocations(map);
        } else {
            loadmapstate(map, mappart::npcdefs | mappart::npcs, "map", false);
        }
    }

    loadherosprites();
    loadnpcsprites();
    refreshnpcvisibility();

    closefoemap();
    if (!openfoemap(map)) fatalerror("Oh no! Map" + std::to_string(map) + " foemap is missing");

    loaddoors(map);

    if (!walk.afterbattle && !walk.samemap) forcedismount();

    if (!walk.afterbattle && !walk.keeptrail) {
        for (size_t i = 1; i < 16; ++i) {
            trailx[i] = trailx[0];
            traily[i] = traily[0];
            traildir[i] = traildir[0];
        }
        trailz.fill(0);
    }
    if (walk.keeptrail) {
        // Heroes of a loaded game stand where the save put them; the leader stops.
        interpolatetrail();
        stepx[0] = 0;
        stepy[0] = 0;
        walkspeed[0] = 4;
    }
    if (walk.samemap && riding()) {
        for (size_t k = 0; k < 4; ++k) trailz[k] = vehiclestate[21];
        walkspeed[0] = vehiclestate[8] == 3 ? 10 : vehiclestate[8];
    }

    walk.npcinuse = -1;
    updateherotags();
    updateitemtags();

    if (walk.afterbattle) {
        if (gmap[12] > 0) startscript(gmap[12], "afterbattle", {walk.battleresult});
    } else if (gmap[7] > 0) {
        startscript(gmap[7], "map", {gmap[8]});
    }

    walk.afterbattle = false;
    walk.samemap = false;
    walk.keeptrail = false;
}
