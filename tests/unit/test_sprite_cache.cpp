// Remembered sprite decodings: a sprite drawn again after its data, its page
// bytes or its palette changed shows the new picture, and drawing from a page
// gives the same pixels as grabbing into a buffer and drawing from there.
#include "gfx/sprite.h"
#include "gfx/video.h"

#include <gtest/gtest.h>

#include <array>

namespace {
std::array<int32_t, 16> palette(int base)
{
    std::array<int32_t, 16> p{};
    for (int w = 0; w < 16; ++w) p[w] = (base + 2 * w) | (base + 1 + 2 * w) << 8;
    return p;
}

// The old way: the sprite's bytes grabbed into a buffer of its own, then drawn.
void grabanddraw(int srcx, int srcy, const std::array<int32_t, 16>& pal, int slot, int x, int y, int page, bool transparent)
{
    std::array<int32_t, 2 + 100> buffer{};
    grabsprite(buffer, 0, srcx, srcy, 20, 20, 2);
    drawsprite(buffer, 0, pal, slot, x, y, page, transparent);
}

class SpriteCache : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int p = 0; p < 4; ++p) clearpage(p);
        setclip();
        for (int i = 0; i < pagebytes; ++i) vpage(2)[i] = static_cast<uint8_t>((i * 37) ^ (i >> 3));
    }
};
} // namespace

TEST_F(SpriteCache, PageSpritesDrawAsGrabbedOnesDoIncludingClip)
{
    auto pal = palette(40);
    struct { int srcx, srcy, slot, x, y; bool transparent; } cases[] = {
        {0, 0, 0, 10, 10, true},     {200, 20, 16, -7, 185, true}, {1400, 199, 8, 310, -12, true},
        {600, 40, 0, 150, 90, false}, {200, 20, 16, 40, 40, true},  {63000, 0, 0, 20, 20, true},   // ends in the page
        {0, 199, 0, 60, 60, true},    // its bytes run past the page: the long way
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(std::to_string(k.srcx) + "," + std::to_string(k.srcy));
        for (int twice = 0; twice < 2; ++twice) {   // the second draw comes from the cache
            for (int i = 0; i < pagebytes; ++i) vpage(0)[i] = vpage(1)[i] = static_cast<uint8_t>(i % 251);
            grabanddraw(k.srcx, k.srcy, pal, k.slot, k.x, k.y, 1, k.transparent);
            drawpagesprite(2, k.srcx, k.srcy, 20, 20, pal.data(), static_cast<int>(pal.size()), k.slot, k.x, k.y, 0,
                           k.transparent);
            EXPECT_EQ(currentpage(), 0);
            EXPECT_TRUE(vpage(0) == vpage(1));
        }
    }
}

TEST_F(SpriteCache, ChangedBytesOrColoursAreDecodedAfresh)
{
    auto pal = palette(40);
    auto draw = [&] {
        clearpage(0);
        drawpagesprite(2, 400, 60, 20, 20, pal.data(), static_cast<int>(pal.size()), 0, 0, 0, 0, false);
        return readpixel(0, 0, 0);
    };
    vpage(2)[60 * 320 + 400] = 0x30;   // first pixel: value 3
    EXPECT_EQ(draw(), 43);
    vpage(2)[60 * 320 + 400] = 0x50;
    EXPECT_EQ(draw(), 45);
    pal[2] = 7 | 8 << 8;   // colours 4 and 5
    EXPECT_EQ(draw(), 8);

    std::array<int32_t, 2 + 100> buffer{};
    buffer[0] = buffer[1] = 20;
    buffer[2] = 0x6000;
    clearpage(0);
    drawsprite(buffer, 0, pal, 0, 0, 0, 0, false);
    EXPECT_EQ(readpixel(0, 0, 0), 46);
    buffer[2] = 0x9000;
    drawsprite(buffer, 0, pal, 0, 0, 0, 0, false);
    EXPECT_EQ(readpixel(0, 0, 0), 49);
    drawspritemirrored(buffer, 0, pal, 0, 0, 0, 0, false);   // mirrored: the first column lands at x 19
    EXPECT_EQ(readpixel(19, 0, 0), 49);
}
