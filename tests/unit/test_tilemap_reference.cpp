// drawmap against a plain pixel-by-pixel drawing of the same rules, so that a
// faster way of drawing tiles cannot change a single pixel of the picture.
#include "gfx/tilemap.h"
#include "gfx/video.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
// Rounds down where plain division would round towards zero, so pixel -1 falls in tile -1: -((1 +
// 19) / 20) = -1. The divisor must be positive.
int floordiv(int64_t v, int64_t d) { return static_cast<int>(v >= 0 ? v / d : -((-v + d - 1) / d)); }
// Brings negative values into 0..n-1 as well: -1 with n = 7 gives 6.
int64_t wrapped(int64_t v, int64_t n) { return ((v % n) + n) % n; }

// outside is -1 to wrap the map, or else the tile shown beyond its edges. selection 0 draws all
// cells, 1 leaves out overhead ones and 2 draws only those. top and bottom are screen rows left
// undrawn.
struct Case {
    int x, y, layer, selection;
    bool transparent;
    int outside, top, bottom;
};

// Holds the map twice, as plain bytes for tileat and packed for drawmap, so the reference does not
// depend on the packed accessors.
struct Fixture {
    int w = 7, h = 5;
    std::vector<uint8_t> cells, passbytes;   // cells layer after layer
    std::vector<int32_t> tiles, pass;
    int anim1 = 13, anim2 = 150;

    Fixture()
    {
        // A fixed seed gives the same tiles and map in each run, so a failure can be repeated.
        uint32_t r = 12345;
        auto next = [&r] { r = r * 1103515245u + 12345u; return (r >> 16) & 0x7FFF; };
        // About a third of the pixels are 0, so transparent drawing has many holes to get right.
        for (int i = 0; i < pagebytes; ++i) vpage(3)[i] = (next() % 3 == 0) ? 0 : static_cast<uint8_t>(1 + next() % 250);
        cells.resize(static_cast<size_t>(w * h * 2));
        for (auto& c : cells) c = static_cast<uint8_t>(next() % 256);   // plain and both animated ranges
        passbytes.resize(static_cast<size_t>(w * h));
        for (auto& p : passbytes) p = (next() % 2) ? 128 : static_cast<uint8_t>(next() % 16);
        // Two header elements, then two cells per element, rounded up: 70 cells take 37 elements
        // and the 35 pass bytes take 20.
        tiles.assign(2 + (cells.size() + 1) / 2, 0);
        pass.assign(2 + (passbytes.size() + 1) / 2, 0);
        tiles[0] = pass[0] = w;
        tiles[1] = pass[1] = h;
        // Even cells go in the low byte and odd cells in the high byte.
        for (size_t i = 0; i < cells.size(); ++i) tiles[2 + i / 2] |= cells[i] << ((i & 1) * 8);
        for (size_t i = 0; i < passbytes.size(); ++i) pass[2 + i / 2] |= passbytes[i] << ((i & 1) * 8);
    }

    // The tile drawn at map pixel (mx, my), or -1 for none.
    int tileat(const Case& k, int64_t mx, int64_t my) const
    {
        int64_t cx = floordiv(mx, 20), cy = floordiv(my, 20);
        int t;
        if (k.outside == -1) {
            cx = wrapped(cx, w);
            cy = wrapped(cy, h);
        }
        // An outside tile returns no -1 for any selection, as it has no pass byte to test.
        if (k.outside != -1 && (cx < 0 || cy < 0 || cx >= w || cy >= h)) {
            t = k.outside;
        } else {
            t = cells[static_cast<size_t>(cx + cy * w + k.layer * w * h)];
            bool overhead = passbytes[static_cast<size_t>(cx + cy * w)] & 128;
            if ((k.selection == 1 && overhead) || (k.selection == 2 && !overhead)) return -1;
        }
        // Outside tiles are animated too: 170 becomes (170 + 13) mod 160 = 23, and 220 becomes
        // (220 + 150 - 48) mod 160 = 2.
        if (t >= 160 && t <= 207) t = static_cast<int>(wrapped(t + anim1, 160));
        else if (t >= 208) t = static_cast<int>(wrapped(t + anim2 - 48, 160));
        return t;
    }
};

const Case cases[] = {
    {0, 0, 0, 0, false, -1, 0, 0},      {7, 13, 0, 0, false, -1, 0, 0},
    {-33, -41, 1, 0, true, -1, 0, 0},   {55, 3, 1, 1, true, -1, 0, 0},
    {19, 21, 0, 2, true, -1, 0, 0},     {-25, -7, 0, 0, false, 42, 0, 0},
    {30, 30, 1, 0, true, 170, 0, 0},    {-61, 17, 1, 2, true, 220, 9, 23},
    {3, 4, 0, 0, false, -1, 31, 0},     {123, 77, 1, 1, true, 5, 0, 57},
};
} // namespace

TEST(TileMapReference, EveryPixelMatchesAPlainDrawing)
{
    Fixture f;
    setmapdata(f.tiles, f.pass, 0, 0);
    setanim(f.anim1, f.anim2);
    for (const Case& k : cases) {
        SCOPED_TRACE("camera " + std::to_string(k.x) + "," + std::to_string(k.y) + " layer " + std::to_string(k.layer) +
                     " selection " + std::to_string(k.selection));
        Page background;
        // A varied background shows up pixels drawn where the old picture should remain.
        for (int i = 0; i < pagebytes; ++i) background[i] = static_cast<uint8_t>(i * 7 + 3);
        Page expected = background;
        for (int py = k.top; py <= 199 - k.bottom; ++py)
            for (int px = 0; px < 320; ++px) {
                int64_t mx = int64_t(k.x) + px, my = int64_t(k.y) + py;
                int t = f.tileat(k, mx, my);
                if (t < 0) continue;
                // The sheet has 16 tiles of 20 pixels per row, so tile 53 starts at x 100, y 60.
                uint8_t v = vpage(3)[(20 * (t / 16) + wrapped(my, 20)) * 320 + 20 * (t % 16) + wrapped(mx, 20)];
                if (k.transparent && v == 0) continue;
                expected[py * 320 + px] = v;
            }
        vpage(0) = background;
        // The margins belong to the map data, so it is set again for each case.
        setmapdata(f.tiles, f.pass, k.top, k.bottom);
        setoutside(k.outside);
        drawmap(k.x, k.y, k.layer, k.selection, 0, k.transparent);
        int wrong = 0, first = -1;
        // Counts every wrong pixel but keeps only the first position for the message.
        for (int i = 0; i < pagebytes; ++i)
            if (vpage(0)[i] != expected[i] && wrong++ == 0) first = i;
        EXPECT_EQ(wrong, 0) << "first wrong pixel at " << first % 320 << "," << first / 320;
    }
    // The outside tile is shared state, so wrapping is put back for whatever runs next.
    setoutside(-1);
}
