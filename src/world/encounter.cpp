// Random encounters on the walking map.
#include "world/encounter.h"

#include "data/records.h"
#include "script/scriptengine.h"
#include "state/dumpstate.h"
#include "state/gamestate.h"
#include "state/random.h"
#include "state/session.h"
#include "world/map.h"
#include "world/preparemap.h"
#include "world/vehicle.h"
#include "world/walkabout.h"

#include <array>
#include <cmath>

int pickformation(const int32_t* set, int n)
{
    int& slot = walk.lastformationslot;
    if (slot < 0 || slot > 19) slot = 0;
    for (int k = 0; k <= n; ++k) {
        // The next slot, and on over empty ones; a set that is all but empty
        // ends the search where it stands.
        int empty = 0;
        do {
            slot = (slot + 1) % 20;
        } while (set[1 + slot] <= 0 && ++empty <= 40);
    }
    return set[1 + slot] - 1;
}

int encountercheck()
{
    if (walk.encountercountdown != 0 || genbit(genword::suspend, suspendbit::randomenemies)) return -1;
    if (riding() && vehiclestate[vehword::encounters] < 0) return -1;
    int set = riding() && vehiclestate[vehword::encounters] > 0 ? vehiclestate[vehword::encounters]
                                                                : foemapset(trailx[0] / 20, traily[0] / 20);
    if (set <= 0) return -1;
    std::array<int32_t, 25> rec{};
    readrecord(rec, lumppath("efs"), 25, set - 1);
    const int n = static_cast<int>(std::floor(randomrange(19, 27) * randomreal()));
    const int formation = pickformation(rec.data(), n);
    walk.encountercountdown = randomcountdown();
    if (formation < 0) return -1;
    if (gmap[mapword::insteadofbattle] > 0) {
        startscript(gmap[mapword::insteadofbattle], "rand-battle", {formation, set});
        return -1;
    }
    return formation;
}

static DumpSection dumpencounter("encounter", [](nlohmann::json& out) {
    out["encounter"] = {{"countdown", walk.encountercountdown}, {"lastslot", walk.lastformationslot}};
});
