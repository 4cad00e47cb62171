// Loading the current map by number: the numbered lumps, the per-map records
// of the shared lumps, page 3 and the foe map that stays open.
#include "world/map.h"

#include "data/archive.h"
#include "gfx/video.h"
#include "state/exit.h"
#include "state/gamestate.h"
#include "state/session.h"
#include "util/debuglog.h"
#include "util/errors.h"
#include "world/mapdeps.h"
#include "world/mapfiles.h"

#include <cstdio>
#include <memory>

std::array<int32_t, 207> doors{};

namespace {

// unique_ptr calls its deleter only for a non-null pointer, so fclose is not handed null here.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
// Kept open between foemapset calls; null means no foe map, and every tile then reads 0.
std::unique_ptr<std::FILE, FileCloser> foemap;

std::string mapnum(int map) { return std::to_string(map); }

}  // namespace

void loadmapheader(int map)
{
    // Cleared first so that a negative map number leaves tileset 0 and edge mode 0, not the values
    // of the map loaded before.
    gmap.fill(0);
    if (map < 0) {
        debuglog("map header " + mapnum(map) + " out of range: empty header");
    } else {
        // Header records are 40 bytes, 20 words, so map 3 starts at byte 120. The reader returns
        // 20 words even for a short or missing lump, which makes the copy below it valid.
        std::vector<int32_t> w = readlumpwords(lumppath("map"), static_cast<long>(map) * 40, 20);
        for (int i = 0; i < 20; ++i) gmap[i] = w[i];
    }
    tileanimdefs.fill(0);
    if (gmap[mapword::tileset] < 0) {
        debuglog("tileset " + mapnum(gmap[mapword::tileset]) + " of map " + mapnum(map) + " out of range: no animation");
    } else {
        // The tileset comes from the header just read, so this has to follow it. Each tileset has
        // an 80-byte record, 40 words.
        std::vector<int32_t> w = readlumpwords(lumppath("tap"), static_cast<long>(gmap[mapword::tileset]) * 80, 40);
        for (int i = 0; i < 40; ++i) tileanimdefs[i] = w[i];
    }
    for (auto& field : tileanimstate) field.fill(0);
    refreshpage3();
    // Edge mode 0 also wraps: the camera's clamping keeps the outside hidden.
    setoutside(gmap[mapword::edge] == 2 ? gmap[mapword::outside] : -1);
}

// Picks page 3 by priority: the second full-screen picture, then the first, then the map's
// tileset. The picture numbers are stored plus one, so 0 means unset and 5 loads picture 4.
void refreshpage3()
{
    if (gen[genword::fullscreenpic2] != 0) {
        loadpage(lumppath("mxs"), gen[genword::fullscreenpic2] - 1, 3);
    } else if (gen[genword::fullscreenpic] != 0) {
        loadpage(lumppath("mxs"), gen[genword::fullscreenpic] - 1, 3);
    } else if (gmap[mapword::tileset] >= 0) {
        loadpage(lumppath("til"), gmap[mapword::tileset], 3);
    } else {
        debuglog("tileset " + mapnum(gmap[mapword::tileset]) + " out of range: page 3 kept");
    }
}

void loadtilemap(int map)
{
    // A missing lump also returns true and leaves an empty 1 x 1 map, so this error is raised only
    // for a lump whose size was refused.
    if (!loadtilemapfile(numberedlumpname(map, "t"))) {
        fatalerror("Oh no! Map " + mapnum(map) + " tilemap is corrupt");
    }
}

void loadpassmap(int map)
{
    loadpassmapfile(numberedlumpname(map, "p"), "Oh no! Map " + mapnum(map) + " passabilitymap is missing",
                    "Oh no! Map " + mapnum(map) + " passabilitymap is corrupt");
}

void loadnpclocations(int map) { loadnpclocationsfile(numberedlumpname(map, "l")); }
void loadnpcdefs(int map) { loadnpcdefsfile(numberedlumpname(map, "n")); }
void loaddoors(int map) { loaddoorsfile(lumppath("dox"), map); }
bool loaddoorlinks(int map, DoorLinks& links) { return loaddoorlinksfile(numberedlumpname(map, "d"), links); }
std::string mapname(int map) { return mapnamefile(lumppath("mn"), map); }

// Each flag loads its part on its own, but the order matters: the passability loader compares its
// size with maptiles and falls back on it, so tiles come first. NPC visibility is worked out last,
// once both placements and definitions are in place.
void reloadmap(int map, int flags)
{
    if (flags & 1) loadmapheader(map);
    if (flags & 2) loadnpclocations(map);
    if (flags & 4) loadnpcdefs(map);
    if (flags & 8) loadtilemap(map);
    if (flags & 16) loadpassmap(map);
    if (flags & (2 | 4)) refreshnpcvisibility();
}

bool openfoemapfile(const std::string& path)
{
    // The old file is closed before anything can fail, so a failed open leaves no foe map instead
    // of the one from another map.
    closefoemap();
    if (path.empty()) return false;
    foemap.reset(std::fopen(path.c_str(), "rb"));
    return static_cast<bool>(foemap);
}

bool openfoemap(int map) { return openfoemapfile(numberedlumpname(map, "e")); }
void closefoemap() { foemap.reset(); }

int foemapset(int tx, int ty)
{
    int w = maptiles[0], h = maptiles[1];
    if (!foemap || tx < 0 || ty < 0 || tx >= w || ty >= h) return 0;
    // The cells, one byte each, start at byte 11 and run row by row. On a map 20 wide, tile (3, 2)
    // is at 11 + 40 + 3 = 54. The width is that of the tile map, which therefore has to be loaded
    // for the same map.
    long at = 11 + static_cast<long>(ty) * w + tx;
    if (std::fseek(foemap.get(), at, SEEK_SET) != 0) return 0;
    int c = std::fgetc(foemap.get());
    return c == EOF ? 0 : c;
}

// The exit closes the foe map held open.
static const bool exithooked = [] {
    exithooks.closemapfiles = closefoemap;
    return true;
}();
