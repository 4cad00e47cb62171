// Saved games and remembered map state from outside: the bytes are loaded as
// slot 0 of the save file and, cut into parts, as the remembered state of
// map 0; then the party walks a few frames and the view is drawn. The first
// byte picks the map-state parts and whether they fall back to the lumps.
#include "core/mainloop.h"
#include "fuzz/fuzzscratch.h"
#include "gamefixture.h"
#include "recordwriter.h"
#include "save/savegame.h"
#include "state/gamestate.h"
#include "state/random.h"
#include "state/session.h"
#include "world/mapstate.h"
#include "world/npc.h"
#include "world/party.h"
#include "world/vehicle.h"
#include "world/walkabout.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace {

// The fixed game around the slot, made once by the kit and written into the
// scratch game for every input: general data, one hero and a 6 x 4 map 0.
const LumpSet& lumps()
{
    static const LumpSet set = [] {
        GameFixture g;
        g.archinym = "fz";
        g.setgen(0, 0);
        std::vector<int32_t> hero(318, 0);
        hero[17] = 1;
        hero[22] = 300;   // a default weapon past the items
        for (int e = 0; e < 5; ++e) hero[static_cast<size_t>(240 + e)] = -1;
        g.addgamelump("dt0", wordrecordfile({hero}, 318));
        Bytes t{0xFD, 0x99, 0x99, 0, 0, 28, 0, 6, 0, 4, 0};
        t.resize(11 + 24, 1);
        Bytes p = t;
        std::fill(p.begin() + 11, p.end(), 0);
        g.addgamelump("t00", t);
        g.addgamelump("p00", p);
        return g.lumps();
    }();
    return set;
}

void writepart(const std::string& path, const uint8_t* data, size_t size, size_t from, size_t n)
{
    Bytes b;
    if (from < size) b.assign(data + from, data + std::min(size, from + n));
    writefilebytes(path, b);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto& game = fuzzscratch::newgame();
    const fuzzscratch::EndOfInput end;
    for (const auto& [name, bytes] : lumps().lumps)
        game.file(name, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    seedrandom(7);
    if (size == 0) return 0;
    const int flags = data[0] & mappart::all;
    const bool nofallback = (data[0] & 32) != 0;

    writepart(session.savefile, data, size, 1, size);
    loadgame(0);

    // The same bytes as each part's file, one after another.
    const std::string base = statename(0, "map");
    size_t at = 1;
    for (const auto& [suffix, n] : {std::pair{"_map.tmp", 84}, {"_l.tmp", 10800}, {"_n.tmp", 2160},
                                    {"_t.tmp", 40}, {"_u.tmp", 52}, {"_p.tmp", 40}}) {
        writepart(base + suffix, data, size, at, static_cast<size_t>(n));
        at += static_cast<size_t>(n) / 4;
    }
    restoremapheader(0, "map");
    loadmapstate(0, flags, "map", nofallback);
    refreshnpcvisibility();

    for (int f = 0; f < 12; ++f) {
        const int key = static_cast<int>(data[f % size]);
        if (stepx[0] == 0 && stepy[0] == 0 && (key & 4)) {
            static const int sx[4] = {0, -20, 0, 20}, sy[4] = {20, 0, -20, 0};
            traildir[0] = key & 3;
            stepx[0] = sx[key & 3];
            stepy[0] = sy[key & 3];
        }
        vehicleframe();
        partystep();
        npcstep();
        // The view as the walk starts, where it ends and once between
        // (partway through a step): the other frames draw the same map and
        // NPCs a few pixels apart.
        if (f == 0 || f == 6 || f == 11) drawworld(drawpage);
    }
    SlotImage again;
    buildslotimage(again);
    savemapstate(0, mappart::all, "map");
    clearmapstates();
    return 0;
}
