// Sprite buffers: bytes from pages, decoding, palette slots, mirroring and clip.
#include "gfx/sprite.h"
#include "gfx/spriteblit.h"
#include "gfx/video.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
// Palette array whose byte n is 100 + n.
std::array<int32_t, 16> palettes()
{
    std::array<int32_t, 16> p{};
    for (int w = 0; w < 16; ++w) p[w] = (100 + 2 * w) | (101 + 2 * w) << 8;
    return p;
}
class Sprite : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int p = 0; p < 4; ++p) clearpage(p);
        setclip();
    }
};
} // namespace

TEST_F(Sprite, DecodesColumnOrderHighNibbleFirst)
{
    std::array<int32_t, 3> s = {2, 2, 0x1234};
    auto pal = palettes();
    drawsprite(s, 0, pal, 0, 10, 10, 0, true);
    EXPECT_EQ(readpixel(10, 10, 0), 101);
    EXPECT_EQ(readpixel(10, 11, 0), 102);
    EXPECT_EQ(readpixel(11, 10, 0), 103);
    EXPECT_EQ(readpixel(11, 11, 0), 104);
    drawspritemirrored(s, 0, pal, 16, 20, 10, 0, true);   // second slot: value v takes byte 16 + v
    EXPECT_EQ(readpixel(21, 10, 0), 117);
    EXPECT_EQ(readpixel(21, 11, 0), 118);
    EXPECT_EQ(readpixel(20, 10, 0), 119);
    EXPECT_EQ(readpixel(20, 11, 0), 120);
}

TEST_F(Sprite, TransparencyAndOpaqueZero)
{
    std::array<int32_t, 3> s = {2, 2, 0x0100};
    auto pal = palettes();
    vpage(0).fill(5);
    drawsprite(s, 0, pal, 0, 0, 0, 0, true);
    EXPECT_EQ(readpixel(0, 0, 0), 5);
    EXPECT_EQ(readpixel(0, 1, 0), 101);
    drawsprite(s, 0, pal, 0, 0, 0, 0, false);
    EXPECT_EQ(readpixel(0, 0, 0), 100);
}

TEST_F(Sprite, DrawsOnlyInsideTheClipRectangle)
{
    std::array<int32_t, 2 + 100> s{};
    s[0] = 20;
    s[1] = 20;
    for (int i = 2; i < 102; ++i) s[i] = 0x1111;
    auto pal = palettes();
    setclip(0, 0, 9, 199);
    drawsprite(s, 0, pal, 0, -5, 195, 0, true);
    int n = 0;
    for (auto v : vpage(0)) n += v == 101;
    EXPECT_EQ(n, 10 * 5);   // columns 0..9 clipped by the rectangle, rows 195..199 by the page
}

TEST_F(Sprite, GrabAndStoreGoThroughPageMemory)
{
    // A walkabout record of 1600 bytes staged at row 5: frame 5 is 200 bytes from byte 1000.
    for (int i = 0; i < 1600; ++i) vpage(2)[5 * 320 + i] = static_cast<uint8_t>(i * 7);
    std::array<int32_t, 2 + 100> s{};
    grabsprite(s, 0, 1000, 5, 20, 20, 2);
    EXPECT_EQ(s[0], 20);
    EXPECT_EQ(s[1], 20);
    EXPECT_EQ(s[2] & 0xFFFF, (uint8_t(1000 * 7) << 8) | uint8_t(1001 * 7));
    storesprite(s, 0, 0, 100, 3);
    for (int k = 0; k < 200; ++k) ASSERT_EQ(vpage(3)[100 * 320 + k], uint8_t((1000 + k) * 7)) << k;
}

TEST_F(Sprite, BadSpritesAndPalettesNeverReachPastTheirArrays)
{
    auto pal = palettes();
    std::array<int32_t, 4> s = {100, 100, 0x1111, 0x1111};   // claims more data than it holds
    drawsprite(s, 0, pal, 0, 0, 0, 0, true);
    drawsprite(s, 3, pal, 0, 0, 0, 0, true);
    drawsprite(s, -1, pal, 0, 0, 0, 0, true);
    s = {-4, 2, 0, 0};
    drawsprite(s, 0, pal, 0, 0, 0, 0, true);
    for (auto v : vpage(0)) ASSERT_EQ(v, 0);
    s = {2, 2, 0x1234, 0};
    drawsprite(s, 0, pal, 30, 0, 0, 0, true);   // bytes 31..34 lie past the palette: colour 0
    EXPECT_EQ(readpixel(0, 0, 0), 131);
    EXPECT_EQ(readpixel(0, 1, 0), 0);
    grabsprite(s, 0, 63999, 199, 4, 4, 2);   // runs off the page: the rest reads 0
    grabsprite(s, 3, 0, 0, 2, 2, 2);
    EXPECT_EQ(s[0], 4);
}

// A 16 x 1 sprite of the colours 0 to 15 drawn through every slot offset
// around the ends of a 32-byte palette array: a slot wholly inside reads its
// sixteen bytes, odd offsets included; one reaching past either end draws
// colour 0 for the bytes outside.
TEST_F(Sprite, PaletteSlotsAtEveryOffsetNearTheArrayEnds)
{
    const std::array<int32_t, 6> s = {16, 1, 0x0123, 0x4567, 0x89AB, 0xCDEF};
    const auto pal = palettes();
    for (int offset = -2; offset <= 18; ++offset) {
        clearpage(0);
        drawsprite(s, 0, pal, offset, 0, 0, 0, false);
        for (int v = 0; v < 16; ++v) {
            const int b = offset + v;
            ASSERT_EQ(readpixel(v, 0, 0), b >= 0 && b < 32 ? 100 + b : 0) << "offset " << offset << ", colour " << v;
        }
    }
}

// A row blended a word at a time, its tail as the row's last eight pixels
// again, must give what the pixel-by-pixel rule gives, at every length.
TEST(SpriteBlit, RowsOfEveryLengthMatchThePixelRule)
{
    uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    for (int n = 0; n <= 40; ++n) {
        std::vector<uint8_t> dst(static_cast<size_t>(n)), src(dst.size()), mask(dst.size());
        for (int i = 0; i < n; ++i) {
            dst[static_cast<size_t>(i)] = static_cast<uint8_t>(next() >> 24);
            src[static_cast<size_t>(i)] = (next() >> 28) & 1 ? static_cast<uint8_t>(next() >> 24) : 0;
            mask[static_cast<size_t>(i)] = (next() >> 28) & 1 ? 0xFF : 0;
        }
        std::vector<uint8_t> want = dst, got = dst;
        for (int i = 0; i < n; ++i)
            if (src[static_cast<size_t>(i)]) want[static_cast<size_t>(i)] = src[static_cast<size_t>(i)];
        blendnonzero(got.data(), src.data(), n);
        EXPECT_EQ(got, want) << "blendnonzero, " << n << " pixels";
        want = dst;
        got = dst;
        for (int i = 0; i < n; ++i)
            if (mask[static_cast<size_t>(i)]) want[static_cast<size_t>(i)] = src[static_cast<size_t>(i)];
        blendmasked(got.data(), src.data(), mask.data(), n);
        EXPECT_EQ(got, want) << "blendmasked, " << n << " pixels";
    }
}
