// Tile-map accessors and map drawing with a one-tile cache.
#include "gfx/tilemap.h"

#include "gfx/spriteblit.h"
#include "gfx/video.h"
#include "util/debuglog.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

namespace {
// The arrays stay the caller's: setmapdata keeps only their addresses, so they must outlive every
// later read, write and draw, and must be set again if their storage moves. The capacities count
// 32-bit elements, not cells.
struct MapView {
    int32_t* tiles = nullptr;
    int tilecap = 0;
    int32_t* pass = nullptr;
    int passcap = 0;
    int top = 0, bottom = 0;
    int outside = -1;
    // Tile shifts that drawmap adds: anim1 to tiles 160..207, anim2 to tiles 208..255.
    int anim1 = 0, anim2 = 0;
} view;

// One 20 x 20 tile copied out of page 3, packed without gaps, hence 400 bytes.
struct TileCache {
    int tile = -1;   // none
    std::array<uint8_t, 400> image{};
} cache;

// An array too short for its two size elements counts as a map of size 0, so cellindex refuses
// each of its cells.
int64_t mapwidth(const int32_t* a, int cap) { return cap >= 2 ? a[0] : 0; }
int64_t mapheight(const int32_t* a, int cap) { return cap >= 2 ? a[1] : 0; }

// Byte i of the byte string that starts at element 2; -1 when the array does not hold it.
int readbyte(const int32_t* a, int cap, int64_t i)
{
    // Each element carries two cells in its low 16 bits. Byte 5 is in element 2 + 5 / 2 = 4, and
    // being odd it is the high byte, shifted down by 8.
    if (!a || i < 0 || 2 + i / 2 >= cap) return -1;
    return (a[2 + i / 2] >> ((i & 1) * 8)) & 255;
}

int64_t cellindex(const int32_t* a, int cap, int x, int y, int layer)
{
    int64_t w = mapwidth(a, cap), h = mapheight(a, cap);
    if (x < 0 || y < 0 || x >= w || y >= h || layer < 0) return -1;
    // In a map 10 wide and 5 high, cell (3, 2) of layer 1 is 3 + 20 + 50 = 73. The layer has no
    // upper limit here; callers find out from the capacity whether the cell exists.
    return int64_t(x) + int64_t(y) * w + int64_t(layer) * w * h;
}

// The % operator keeps the sign of v, so n is added before a second %: wrap(-3, 20) goes -3, 17,
// 17. n must be above 0.
int64_t wrap(int64_t v, int64_t n) { return ((v % n) + n) % n; }

void filltilecache(int t)
{
    const Page& p = vpage(3);
    // The tileset has 16 tiles to a row, so tile 35 starts at x 60, y 40. A page holds ten such
    // rows, so t must be 0..159, which drawmap ensures before it calls.
    int tx = 20 * (t % 16), ty = 20 * (t / 16);
    for (int row = 0; row < 20; ++row) {
        const uint8_t* src = p.data() + (ty + row) * pagewidth + tx;
        std::memcpy(cache.image.data() + row * 20, src, 20);
    }
    cache.tile = t;
}
} // namespace

void setmapdata(int32_t* tiles, int tilecap, int32_t* pass, int passcap, int top, int bottom)
{
    view.tiles = tiles;
    view.tilecap = tilecap;
    view.pass = pass;
    view.passcap = passcap;
    view.top = top;
    view.bottom = bottom;
}

int readmapblock(int x, int y, int layer)
{
    int64_t i = cellindex(view.tiles, view.tilecap, x, y, layer);
    if (i < 0) return 0;
    int b = readbyte(view.tiles, view.tilecap, i);
    if (b < 0) {
        debuglog("readmapblock: cell " + std::to_string(x) + "," + std::to_string(y) + " layer " +
                 std::to_string(layer) + " lies past the tile map");
        return 0;
    }
    return b;
}

void setmapblock(int x, int y, int layer, int tile)
{
    int64_t i = cellindex(view.tiles, view.tilecap, x, y, layer);
    if (i < 0) return;
    if (2 + i / 2 >= view.tilecap) {
        debuglog("setmapblock: cell " + std::to_string(x) + "," + std::to_string(y) + " layer " +
                 std::to_string(layer) + " lies past the tile map");
        return;
    }
    int32_t& e = view.tiles[2 + i / 2];
    // The neighbouring cell shares this word and must keep its byte. Tile 200 put in the odd cell
    // of 0x0012 gives 0xC812, stored sign-extended as -14318; readbyte masks the sign bits off
    // again.
    uint32_t word = static_cast<uint32_t>(e) & 0xFFFF;
    uint32_t b = static_cast<uint32_t>(tile) & 255;
    word = (i & 1) ? (word & 0x00FF) | (b << 8) : (word & 0xFF00) | b;
    e = static_cast<int16_t>(static_cast<uint16_t>(word));
}

int readpassblock(int x, int y)
{
    // The passability layer is measured by its own width and height, not those of the tile map. A
    // cell it lacks reads as 0, without a log line.
    int64_t i = cellindex(view.pass, view.passcap, x, y, 0);
    if (i < 0) return 0;
    int b = readbyte(view.pass, view.passcap, i);
    return b < 0 ? 0 : b;
}

void setanim(int a1, int a2)
{
    view.anim1 = a1;
    view.anim2 = a2;
}

void setoutside(int mode) { view.outside = mode; }

void freetilecache() { cache.tile = -1; }

void drawmap(int x, int y, int layer, int selection, int page, bool transparent)
{
    Page& pg = usepage(page);
    // top and bottom are margins in pixel rows that the map leaves undrawn. Both ways out of this
    // function reset the clip to the whole page.
    setclip(0, view.top, 319, 199 - view.bottom);
    const ClipRect c = cliprect();
    // The tileset in page 3 may have changed since the last draw.
    cache.tile = -1;
    // Tiles are read straight from the tileset page, unless the map is drawn
    // onto that page itself: then each tile is copied out before it is drawn,
    // because a tile may read back what an earlier tile of this draw wrote.
    const bool ontotileset = &pg == &vpage(3);
    const uint8_t* tileset = vpage(3).data();
    int64_t w = mapwidth(view.tiles, view.tilecap), h = mapheight(view.tiles, view.tilecap);
    const bool wraps = view.outside == -1;
    // An empty map cannot wrap, since wrap would divide by zero. With an outside tile set, an
    // empty map is still drawn, filled with that tile.
    if (wraps && (w <= 0 || h <= 0)) {
        setclip();
        return;
    }
    bool outofrange = false;
    // Division that rounds down, also below zero. x = 45 starts at column 2, drawn from -5; x = -1
    // starts at column -1, drawn from -19, so its last pixel column is at screen x 0.
    int64_t firstrow = (y >= 0) ? y / 20 : -((-int64_t(y) + 19) / 20);
    int64_t firstcol = (x >= 0) ? x / 20 : -((-int64_t(x) + 19) / 20);
    int sy0 = -static_cast<int>(wrap(y, 20)), sx0 = -static_cast<int>(wrap(x, 20));
    const int64_t layerbase = int64_t(layer) * w * h;
    for (int64_t ty = firstrow, sy = sy0; sy < 200; ++ty, sy += 20) {
        // The rows of this band of tiles that lie inside the clip rectangle.
        const int y0 = static_cast<int>(std::max<int64_t>(sy, c.top)), y1 = static_cast<int>(std::min<int64_t>(sy + 19, c.bottom));
        int64_t cy = wraps ? wrap(ty, h) : ty;
        const bool rowinside = wraps || (cy >= 0 && cy < h);
        int64_t cx = wraps ? wrap(firstcol, w) : firstcol;
        for (int64_t sx = sx0; sx < 320; sx += 20, cx = (wraps && cx + 1 == w) ? 0 : cx + 1) {
            int t;
            if (rowinside && (wraps || (cx >= 0 && cx < w))) {
                int b = readbyte(view.tiles, view.tilecap, cx + cy * w + layerbase);
                if (layer < 0 || b < 0) { outofrange = true; continue; }
                t = b;
                if (selection == 1 || selection == 2) {
                    int pb = readbyte(view.pass, view.passcap, cx + cy * w);
                    bool overhead = pb > 0 && (pb & 128);
                    // Selection 1 skips cells with bit 128 and selection 2 skips those without it.
                    // A cell missing from the passability layer counts as having no such bit.
                    if ((selection == 1) == overhead) continue;
                }
            } else {
                t = view.outside;
            }
            // Both ranges end up in 0..159, the tiles that page 3 holds. Tile 200 with anim1 = 5
            // becomes 205 - 160 = 45; tile 208 with anim2 = 0 becomes 160 and so tile 0.
            if (t >= 160 && t <= 207) t = static_cast<int>(wrap(int64_t(t) + view.anim1, 160));
            else if (t >= 208 && t <= 255) t = static_cast<int>(wrap(int64_t(t) + view.anim2 - 48, 160));
            else if (t < 0 || t > 255) { outofrange = true; continue; }
            // The part of this tile that lies inside the clip rectangle.
            int x0 = static_cast<int>(std::max<int64_t>(sx, c.left)), x1 = static_cast<int>(std::min<int64_t>(sx + 19, c.right));
            if (x0 > x1 || y0 > y1) continue;
            const uint8_t* src;
            int stride;
            if (ontotileset) {
                if (t != cache.tile) filltilecache(t);
                src = cache.image.data();
                stride = 20;
            } else {
                src = tileset + (20 * (t / 16)) * pagewidth + 20 * (t % 16);
                stride = pagewidth;
            }
            const int n = x1 - x0 + 1;
            // Skips the rows and columns of the tile that the clip cuts off: a tile at sx = -5
            // with the clip's left at 0 starts at its sixth column.
            src += (y0 - sy) * stride + (x0 - sx);
            uint8_t* dst = pg.data() + y0 * pagewidth + x0;
            for (int row = y0; row <= y1; ++row, src += stride, dst += pagewidth) {
                // Whole rows have a known length, so their copies compile to a few moves.
                if (!transparent) {
                    if (n == 20) std::memcpy(dst, src, 20);
                    else std::memcpy(dst, src, static_cast<size_t>(n));
                } else {
                    if (n == 20) blendnonzero(dst, src, 20);
                    else blendnonzero(dst, src, n);
                }
            }
        }
    }
    // Logged once for the whole draw, however many cells were skipped.
    if (outofrange) debuglog("drawmap: cells or tiles past the map data were skipped (layer " + std::to_string(layer) + ")");
    setclip();
}
