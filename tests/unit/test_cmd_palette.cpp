// Palette commands on the master palette: the 0..63 scale, packed colours,
// tints and greys over clamped ranges, reloading, showing and fading.
#include "scripttesting.h"

#include "gfx/video.h"
#include "platform/platform.h"

namespace {

class PaletteCommands : public ScriptTest {
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        platform::setheadless(true);
        for (int i = 0; i < 256; ++i)
            masterpalette[static_cast<size_t>(i)] = Rgb{static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), 40};
    }
    int32_t eval(const std::string& body)
    {
        clearscriptengine();
        setupscriptstacks();
        install("(global r 0) (script 1 s () (setvar r " + body + "))");
        run(1);
        return globals[0];
    }
};

TEST_F(PaletteCommands, ReadingAndPackingColours)
{
    const std::pair<const char*, int32_t> cases[] = {
        {"(readcolor 2 0)", 0},      // 2 / 4 = 0.5 rounds to even
        {"(readcolor 6 0)", 2},      // 1.5 rounds to 2
        {"(readcolor 10 0)", 2},     // 2.5 rounds to 2
        {"(readcolor 0 1)", 64},     // 255 / 4
        {"(readcolor 0 2)", 10},
        {"(readcolor 256 0)", 0},    {"(readcolor 0 3)", 0},
        {"(readpalettecolor 16)", 0x10EF28},
        {"(readpalettecolor -1)", 0},
        {"(rgb 300 -4 18)", 0xFF0012},
        {"(colorcomponent 1193046 0)", 0x12},   // 0x123456
        {"(colorcomponent 1193046 1)", 0x34},
        {"(colorcomponent 1193046 2)", 0x56},
        {"(colorcomponent 1193046 3)", 0},
    };
    for (const auto& [expr, want] : cases) EXPECT_EQ(eval(expr), want) << expr;
}

TEST_F(PaletteCommands, ChangingEntries)
{
    eval("(writecolor 5 0 10)");
    eval("(writecolor 5 1 0)");
    eval("(writecolor 5 2 99)");
    EXPECT_EQ(masterpalette[5], (Rgb{43, 0, 255}));
    eval("(writecolor 256 0 10)");
    eval("(writecolor 6 3 10)");
    EXPECT_EQ(masterpalette[6], (Rgb{6, 249, 40}));

    eval("(writepalettecolor 7 -1)");   // only the low 24 bits
    EXPECT_EQ(masterpalette[7], (Rgb{255, 255, 255}));

    // Tint entries 254..255 (the range clamps): +4, -4, +400 per component.
    eval("(tweakpalette 1 -1 100 254 900)");
    EXPECT_EQ(masterpalette[253], (Rgb{253, 2, 40}));
    EXPECT_EQ(masterpalette[254], (Rgb{255, 0, 255}));
    EXPECT_EQ(masterpalette[255], (Rgb{255, 0, 255}));

    // Without a range the whole palette is tinted.
    eval("(tweakpalette -63 0 0)");
    EXPECT_EQ(masterpalette[0].r, 0);
    EXPECT_EQ(masterpalette[255].r, 3);   // 255 - 252
    EXPECT_EQ(masterpalette[128], (Rgb{0, 127, 40}));

    // Grey: (r + g + b) / 3 rounded; a range given backwards is empty.
    eval("(greyscalepalette -3 1)");
    EXPECT_EQ(masterpalette[0], (Rgb{98, 98, 98}));   // 295 / 3
    EXPECT_EQ(masterpalette[1], (Rgb{98, 98, 98}));
    eval("(greyscalepalette 20 10)");
    EXPECT_EQ(masterpalette[15], (Rgb{0, 240, 40}));
}

TEST_F(PaletteCommands, ReloadingShowingAndFading)
{
    // palettes.bin: a 4-byte header (header size, record size) then palette 0.
    Bytes bin{4, 0, 0, 3};
    for (int i = 0; i < 256; ++i) bin.insert(bin.end(), {static_cast<uint8_t>(i), 1, 2});
    writefile("palettes.bin", bin);
    gen[genword::masterpal] = 0;
    eval("(writecolor 9 0 0)");
    eval("(resetpalette)");
    EXPECT_EQ(masterpalette[9], (Rgb{9, 1, 2}));

    eval("(writecolor 9 1 63)");
    eval("(updatepalette)");
    EXPECT_EQ(screenpalette, masterpalette);
    EXPECT_EQ(screenpalette[9], (Rgb{9, 255, 2}));

    eval("(fadescreenout 63 0 1)");
    for (const Rgb& c : screenpalette) ASSERT_EQ(c, (Rgb{255, 0, 7}));
    EXPECT_FALSE(fadedin);
    eval("(fadescreenin)");
    EXPECT_EQ(screenpalette, masterpalette);
    EXPECT_TRUE(fadedin);
}

} // namespace
