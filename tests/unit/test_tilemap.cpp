// Map accessors and drawmap: wrap, outside tile, animation, overhead, camera, clip.
#include "gfx/tilemap.h"
#include "gfx/video.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
// A tileset in page 3 whose tile t is filled with colour t + 1 except pixel (0, 0) of odd tiles, which is 0.
void maketileset()
{
    for (int t = 0; t < 160; ++t)
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x)
                vpage(3)[(20 * (t / 16) + y) * 320 + 20 * (t % 16) + x] =
                    (x == 0 && y == 0 && (t & 1)) ? 0 : static_cast<uint8_t>(t + 1);
}
class TileMap : public ::testing::Test {
protected:
    std::vector<int32_t> tiles, pass;
    void SetUp() override
    {
        for (int p = 0; p < 4; ++p) clearpage(p);
        maketileset();
        setmap(10, 5);
        setoutside(-1);
        setanim(0, 0);
    }
    void setmap(int w, int h, int top = 0, int bottom = 0)
    {
        tiles.assign(2 + (w * h * 3 + 1) / 2, 0);
        pass.assign(2 + (w * h + 1) / 2, 0);
        tiles[0] = pass[0] = w;
        tiles[1] = pass[1] = h;
        setmapdata(tiles, pass, top, bottom);
    }
    static int at(int x, int y) { return readpixel(x, y, 0); }
};
} // namespace

TEST_F(TileMap, AccessorsAddressBytesLayerAfterLayer)
{
    setmapblock(3, 2, 1, 200);
    setmapblock(4, 2, 1, 7);
    EXPECT_EQ(readmapblock(3, 2, 1), 200);
    EXPECT_EQ(readmapblock(4, 2, 1), 7);
    int byte = 3 + 2 * 10 + 50;   // 73: high byte of element 2 + 36
    EXPECT_EQ((tiles[2 + byte / 2] >> 8) & 255, 200);
    setmapblock(-1, 0, 0, 9);
    setmapblock(10, 0, 0, 9);
    EXPECT_EQ(readmapblock(10, 0, 0), 0);
    EXPECT_EQ(readmapblock(0, 0, 9), 0);   // past the array: 0
    pass[2] = 0x8000 | 0x0003;
    EXPECT_EQ(readpassblock(0, 0), 3);
    EXPECT_EQ(readpassblock(1, 0), 128);
}

TEST_F(TileMap, WrapOutsideTileAndNegativeCamera)
{
    for (int x = 0; x < 10; ++x) setmapblock(x, 0, 0, x);
    drawmap(-20, 0, 0, 0, 0, false);   // camera one tile left: column 0 shows map x = -1 = 9
    EXPECT_EQ(at(5, 5), 10);
    EXPECT_EQ(at(25, 5), 1);
    clearpage(0);
    drawmap(-5, 0, 0, 0, 0, false);   // first column starts at screen x -15, tile column -1
    EXPECT_EQ(at(4, 5), 10);
    EXPECT_EQ(at(5, 5), 1);
    clearpage(0);
    setoutside(5);
    drawmap(-20, -20, 0, 0, 0, false);
    EXPECT_EQ(at(5, 5), 6);
    EXPECT_EQ(at(25, 5), 6);     // row -1 is outside too
    EXPECT_EQ(at(25, 25), 1);
    EXPECT_EQ(at(300, 25), 6);   // past x = 9
}

TEST_F(TileMap, AnimatedRangesAndOverheadSelections)
{
    setmapblock(0, 0, 0, 200);
    setmapblock(1, 0, 0, 250);
    setmapblock(2, 0, 0, 3);
    setanim(30, 0);
    drawmap(0, 0, 0, 0, 0, false);
    EXPECT_EQ(at(5, 5), 71);   // 200 + 30 = 230 mod 160 = 70
    EXPECT_EQ(at(25, 5), 43);  // 250 - 48 = 202 mod 160 = 42
    setanim(-300, 0);
    drawmap(0, 0, 0, 0, 0, false);
    EXPECT_EQ(at(5, 5), ((200 - 300) % 160 + 160) % 160 + 1);
    pass[2] = 0x8000;   // cell (1, 0) is overhead
    clearpage(0);
    drawmap(0, 0, 0, 1, 0, false);
    EXPECT_EQ(at(25, 5), 0);
    EXPECT_EQ(at(45, 5), 4);
    clearpage(0);
    drawmap(0, 0, 0, 2, 0, false);
    EXPECT_EQ(at(25, 5), 43);
    EXPECT_EQ(at(45, 5), 0);
}

TEST_F(TileMap, TransparencyClipMarginsAndCacheRefresh)
{
    setmapblock(0, 0, 0, 1);
    vpage(0).fill(9);
    drawmap(0, 0, 0, 0, 0, true);
    EXPECT_EQ(at(0, 0), 9);   // pixel 0 of tile 1 is transparent
    EXPECT_EQ(at(1, 0), 2);
    setmap(16, 10, 10, 20);
    vpage(0).fill(9);
    drawmap(0, 0, 0, 0, 0, false);
    EXPECT_EQ(at(5, 9), 9);
    EXPECT_EQ(at(5, 10), 1);
    EXPECT_EQ(at(5, 179), 1);
    EXPECT_EQ(at(5, 180), 9);
    EXPECT_EQ(cliprect().top, 0);   // reset afterwards
    EXPECT_EQ(cliprect().bottom, 199);
    // A new tileset in page 3 shows even when the same tile was drawn last.
    vpage(3).fill(77);
    drawmap(0, 0, 0, 0, 0, false);
    EXPECT_EQ(at(5, 50), 77);
}

TEST_F(TileMap, BadMapDataDrawsNothingOutOfBounds)
{
    tiles[0] = 30000;   // claims far more cells than the array holds
    tiles[1] = 30000;
    setmapdata(tiles, pass, 0, 0);
    drawmap(123456, -98765, 0, 0, 0, false);
    drawmap(0, 0, 2, 2, 0, true);
    setmapdata(tiles.data(), 1, pass.data(), 0, -50, -50);
    setoutside(999);
    drawmap(0, 0, 0, 0, 0, false);
    EXPECT_EQ(readmapblock(5, 5, 0), 0);
    tiles[0] = 0;
    tiles[1] = 0;
    setmapdata(tiles, pass, 0, 0);
    setoutside(-1);
    clearpage(0);
    drawmap(0, 0, 0, 0, 0, false);   // an empty map in wrap mode has no cells to show
    for (auto v : vpage(0)) ASSERT_EQ(v, 0);
}
