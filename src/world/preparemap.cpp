/*
 * Takes the world from walk.previousmap to walk.currentmap. The old map is saved first, while its
 * header is still in gmap; then the new header is loaded, because its words decide about music,
 * tiles, NPCs and scripts. Sprites, doors and the party's places follow, and the map's script
 * starts last. The flags afterbattle, samemap and keeptrail in walk say what to leave alone, and
 * are cleared at the end so that they hold for one entry.
 */
#include "world/preparemap.h"

#include "audio/audio.h"
#include "script/scriptengine.h"
#include "state/gamestate.h"
#include "state/random.h"
#include "util/errors.h"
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
#include "world/walkabout.h"

int randomcountdown() { return randomrange(100, 60); }

void preparemap()
{
    // Leaving the previous map: maps that ask to be remembered keep their
    // changed NPCs and tiles in the working directory (gmap still holds the
    // previous map's header here).
    if (walk.previousmap >= 0) {
        if (gmap[mapword::npcstate] == 1) savemapstate(walk.previousmap, mappart::npcdefs | mappart::npcs, "map");
        if (gmap[mapword::tilestate] == 1) savemapstate(walk.previousmap, mappart::tiles | mappart::passability, "map");
    }
    walk.previousmap = walk.currentmap;
    const int map = walk.currentmap;

    if (!restoremapheader(map, "map")) loadmapheader(map);

    if (!genbit(genword::suspend, suspendbit::mapmusic)) {
        if (gmap[mapword::music] > 0) {
            playsong(gmap[mapword::music] - 1);
        } else if (gmap[mapword::music] == 0) {
            stopsong();
        } else if (walk.afterbattle) {
            // A negative music word leaves the current song playing, except after a battle, when
            // the earlier song has to be brought back.
            if (walk.songtorestore >= 0) playsong(walk.songtorestore);
            else stopsong();
        }
    }

    walk.mapnametext = mapname(map);

    // From 2 on, remembered changes are ignored and the map's lumps are read.
    if (gmap[mapword::tilestate] >= 2) {
        loadtilemap(map);
        loadpassmap(map);
    } else {
        loadmapstate(map, mappart::tiles | mappart::passability, "map", false);
    }

    // After a battle the NPCs in memory are still those of this map, so they stay as they were.
    if (!walk.afterbattle) {
        walk.mapnamecount = gmap[mapword::nameframes];
        if (gmap[mapword::npcstate] >= 2) {
            loadnpcdefs(map);
            loadnpclocations(map);
        } else {
            loadmapstate(map, mappart::npcdefs | mappart::npcs, "map", false);
        }
    }

    loadherosprites();
    // Needs the definitions loaded above, which name the pictures.
    loadnpcsprites();
    refreshnpcvisibility();

    closefoemap();
    if (!openfoemap(map)) fatalerror("Oh no! Map" + std::to_string(map) + " foemap is missing");

    loaddoors(map);

    if (!walk.afterbattle && !walk.samemap) forcedismount();

    if (!walk.afterbattle && !walk.keeptrail) {
        // Gathers the followers on the leader, as their trail still holds places on the old map.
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
        for (size_t k = 0; k < 4; ++k) trailz[k] = vehiclestate[vehword::height];
        // Vehicle speed 3 means 10 pixels per frame; others are taken as they are.
        walkspeed[0] = vehiclestate[vehword::speed] == 3 ? 10 : vehiclestate[vehword::speed];
    }

    walk.npcinuse = -1;
    updateherotags();
    updateitemtags();

    // Returning from a battle never runs the autorun script again.
    if (walk.afterbattle) {
        if (gmap[mapword::afterbattle] > 0) startscript(gmap[mapword::afterbattle], "afterbattle", {walk.battleresult});
    } else if (gmap[mapword::autorun] > 0) {
        startscript(gmap[mapword::autorun], "map", {gmap[mapword::autorunarg]});
    }

    walk.afterbattle = false;
    walk.samemap = false;
    walk.keeptrail = false;
}
