#include "world/doors.h"
#include "world/worlddeps.h"

#include "gfx/video.h"
#include "state/gamestate.h"
#include "util/errors.h"
#include "world/map.h"
#include "world/party.h"
#include "world/preparemap.h"
#include "world/walkabout.h"

void doortest(int forceddoor)
{
    for (int i = 0; i < maxdoors; ++i) {
        if (!doorexists(i)) continue;
        bool here = doorx(i) == floordiv20(trailx[0]) && doory1(i) == floordiv20(traily[0]) + 1;
        if (here || i == forceddoor) {
            usedoor(i);
            return;
        }
    }
}

void usedoor(int door)
{
    walk.forceddoor = 0;
    walk.samemap = false;
    const int oldmap = walk.currentmap;
    DoorLinks links;
    if (!loaddoorlinks(walk.currentmap, links)) {
        fatalerror("Oh no! Map" + std::to_string(walk.currentmap) + " doorlinks missing");
        return;   // no link applies
    }
    for (int k = 0; k < doorlinkcount; ++k) {
        if (links.source[static_cast<size_t>(k)] != door) continue;
        if (!istag(links.tag2[static_cast<size_t>(k)], true) || !istag(links.tag1[static_cast<size_t>(k)], true)) continue;
        const int dest = links.dest[static_cast<size_t>(k)];
        walk.currentmap = links.destmap[static_cast<size_t>(k)];
        loaddoors(walk.currentmap);
        trailx[0] = doorx(dest) * 20;
        traily[0] = doory1(dest) * 20 - 20;
        fadeout(0, 0, 0);
        walk.fadein = 2;
        walk.afterbattle = false;
        if (walk.currentmap == oldmap) walk.samemap = true;
        preparemap();
        walk.encountercountdown = randomcountdown();
        return;
    }
}

int formationfrequency(int set)
{
    if (set < 1 || set > static_cast<int>(formationsetfreq.size())) return 0;
    return formationsetfreq[static_cast<size_t>(set - 1)];
}
