// Map headers, tile animation patterns and whole-page images from outside:
// a map header is loaded (its tileset picks the animation record and the
// tileset page; the backdrop words of the general data may pick a ".mxs"
// page instead), then the animation runs for a number of frames and a small
// map whose cells use the animated ranges is drawn from page 3.
// Parts: parameters and map cells, ".map", ".tap", ".til", ".mxs".
#include "state/gamestate.h"
#include "gfx/tilemap.h"
#include "world/map.h"
#include "world/tileanim.h"

#include <cstdint>

#include "fuzz/fuzzmemdir.h"
#include "fuzz/fuzzscratch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto& game = fuzzscratch::newgame();
    auto parts = fuzzscratch::split(data, size, 5);
    fuzzscratch::Words p{parts[0]};
    game.lump("map", parts[1]);
    game.lump("tap", parts[2]);
    game.lump("til", parts[3]);
    game.lump("mxs", parts[4]);

    gen.resize(GenData::maxwords);
    const int map = p.next();
    gen[genword::fullscreenpic] = p.byte() % 4;
    gen[genword::fullscreenpic2] = p.byte() % 4;
    const int tag = p.next();
    settag(tag < 0 ? -tag : tag, tag > 0);
    const int frames = p.byte() % 64;

    loadmapheader(map);

    // A 4 x 4 map of one layer whose cells come from the parameters.
    maptiles[0] = mappass[0] = 4;
    maptiles[1] = mappass[1] = 4;
    for (int i = 0; i < 8; ++i) maptiles[2 + i] = p.byte() | p.byte() << 8;
    setmapdata(maptiles, mappass, 0, 200);
    // Drawing every frame would cost more than the rest together: every
    // eighth frame and the last are drawn.
    for (int f = 0; f < frames; ++f) {
        animatetiles();
        setanimfrompatterns();
        if (f % 8 == 7 || f == frames - 1) drawmap(0, 0, 0, 0, 0, false);
    }
    return 0;
}
