// The kit's picture writers against fixed known bytes, and round trips through the player's readers.
#include "buildsteps.h"
#include "gfxwriters.h"
#include "image.h"
#include "pngimage.h"

#include "data/builtinfont.h"
#include "data/font.h"
#include "data/palette.h"
#include "gfx/sprite.h"
#include "gfx/video.h"
#include "state/session.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {
fs::path scratchdir(const std::string& tag)
{
    // The process id keeps test processes running at the same time apart, and the tag does the
    // same for tests within one process.
    auto d = fs::temp_directory_path() / ("vdkitimg" + std::to_string(::getpid()) + tag);
    fs::create_directories(d);
    return d;
}
void writefile(const fs::path& p, const Bytes& b)
{
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), b.size());
}
} // namespace

TEST(KitImages, FixedBytesOfEachFormat)
{
    std::array<Rgb, 256> pal{};
    pal[1] = Rgb{255, 7, 131};
    Bytes bin = palettesbin({pal, pal});
    // The four header bytes are the words 4 and 768, the second being 256 colours of three bytes.
    // Colour 1 therefore starts at 4 + 3.
    ASSERT_EQ(bin.size(), 4u + 2 * 768);
    EXPECT_EQ((Bytes{bin[0], bin[1], bin[2], bin[3]}), (Bytes{0x04, 0x00, 0x00, 0x03}));
    EXPECT_EQ(bin[4 + 3], 255);
    // Here a component is a whole word scaled to six bits, so a palette takes 256 x 3 x 2 = 1536
    // bytes (0600h). Colour 1 starts at 7 + 6 = 13, where 255, 7 and 131 become 63, 1 and 32.
    Bytes mas = masfile(pal);
    ASSERT_EQ(mas.size(), 7u + 1536);
    EXPECT_EQ((Bytes(mas.begin(), mas.begin() + 7)), (Bytes{0xFD, 0x99, 0x99, 0, 0, 0x00, 0x06}));
    EXPECT_EQ((Bytes(mas.begin() + 13, mas.begin() + 19)), (Bytes{63, 0, 1, 0, 32, 0}));
    Palette16 p16{};
    p16[0] = 0x11;
    p16[1] = 0x22;
    // The newer form has a 16-byte header whose second word is the highest palette number, so two
    // palettes give 1, not 2.
    Bytes pal16 = palfile({p16, p16}, true);
    ASSERT_EQ(pal16.size(), 16u * 3);
    EXPECT_EQ((Bytes(pal16.begin(), pal16.begin() + 4)), (Bytes{0x5C, 0x11, 0x01, 0x00}));
    EXPECT_EQ(pal16[16], 0x11);
    EXPECT_EQ(pal16[17], 0x22);
    // The older form has the seven-byte header instead, with a length of 16 for the single
    // palette.
    Bytes old = palfile({p16}, false);
    EXPECT_EQ((Bytes(old.begin(), old.begin() + 9)), (Bytes{0xFD, 0x99, 0x99, 0, 0, 16, 0, 0x11, 0x22}));
    EXPECT_EQ(defpaltable({3, 65535}), (Bytes{3, 0, 0xFF, 0xFF}));
    // An entry is a length byte and ten characters. The 13 letters are cut to ten, so the second
    // entry's length is at 11 and its last letter, J, at 21.
    Bytes stt = globaltexts({"HP", "ABCDEFGHIJKLM"});
    ASSERT_EQ(stt.size(), 22u);
    EXPECT_EQ((Bytes(stt.begin(), stt.begin() + 4)), (Bytes{2, 'H', 'P', 0}));
    EXPECT_EQ(stt[11], 10);
    EXPECT_EQ(stt[21], 'J');
    // A 2 x 2 frame: values (0,0)=1 (1,0)=3 (0,1)=2 (1,1)=4 give the bytes 12 34 in column order.
    EXPECT_EQ(spriterecord({1, 3, 2, 4}, 2, 2, 1), (Bytes{0x12, 0x34}));
    // Frames lie side by side in the input. With two frames one pixel wide the rows are 1 2 and 3
    // 4, so frame 0 is the column 1, 3 and frame 1 is 2, 4.
    EXPECT_EQ(spriterecord({1, 2, 3, 4}, 1, 2, 2), (Bytes{0x13, 0x24}));
    std::vector<uint8_t> px(64000);
    for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<uint8_t>(i % 7);
    // The page is split into four planes of 16000 bytes, with pixel i going to plane i mod 4. Byte
    // 1 is thus pixel 4, and byte 16000 is pixel 1.
    Bytes page = pageimage(px);
    EXPECT_EQ(page[1], 4 % 7);
    EXPECT_EQ(page[16000], 1);
    Bytes fnt = fontfile(builtinfontbytes());
    ASSERT_EQ(fnt.size(), 7u + 2048);
    EXPECT_EQ(fnt[5], 0x00);
    EXPECT_EQ(fnt[6], 0x08);
    // A character is eight bytes, one for each column, with the top row in the lowest bit. 7Fh is
    // a column with its upper seven rows set.
    EXPECT_EQ(fnt[7 + 8 * 'I' + 2], 0x7F);
}

TEST(KitImages, SixBitScaleInvertsThePlayersWidening)
{
    // The widening turns v into 4v + 3 but leaves 0 at 0, so 10 becomes 43 and must scale back to
    // 10.
    for (int v = 0; v < 64; ++v) EXPECT_EQ(sixbitcomponent(v == 0 ? 0 : 4 * v + 3), v);
    EXPECT_EQ(sixbitcomponent(2), 0);
    EXPECT_EQ(sixbitcomponent(255), 63);
}

TEST(KitImages, MapsExactAndNearestColours)
{
    std::array<Rgb, 256> pal{};
    for (int i = 0; i < 256; ++i) pal[i] = Rgb{uint8_t(i), 0, 0};
    // The first pixel equals entry 10. The second is off by 2 in green and has entry 11 as its
    // nearest, at squared distance 4 against 5 for entry 10. The third has zero alpha and gives 0.
    RgbaImage img{3, 1, {10, 0, 0, 255, 11, 2, 0, 255, 0, 0, 0, 0}};
    std::vector<std::string> warnings;
    auto idx = mapimage(img, pal, true, "x.png", [&](const std::string& w) { warnings.push_back(w); });
    EXPECT_EQ(idx, (std::vector<uint8_t>{10, 11, 0}));
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("x.png"), std::string::npos);
}

TEST(KitImages, FontSheetRoundTripAndPngFiles)
{
    auto dir = scratchdir("font");
    RgbaImage sheet{128, 128, std::vector<uint8_t>(128 * 128 * 4, 0)};
    // Sets all four channels, making the pixel opaque white on a fully transparent sheet.
    auto set = [&](int x, int y) { for (int k = 0; k < 4; ++k) sheet.rgba[4 * (y * 128 + x) + k] = 255; };
    set(8 * 1 + 2, 8 * 4 + 3);   // character 65 ('A'): column 2, row 3
    writepng((dir / "f.png").string(), sheet);
    // The sheet is 16 x 16 cells of 8 x 8 pixels. Character 65 is 4 x 16 + 1, hence cell row 4,
    // cell column 1.
    auto cols = fontfromsheet(readpng((dir / "f.png").string()));
    EXPECT_EQ(cols[65 * 8 + 2], 1 << 3);
    EXPECT_THROW(fontfromsheet(RgbaImage{8, 8, std::vector<uint8_t>(256, 0)}), BuildError);
    EXPECT_THROW(readpng((dir / "missing.png").string()), BuildError);
    fs::remove_all(dir);
}

TEST(KitImages, BuildStepWritesWhatThePlayerReads)
{
    auto dir = scratchdir("build");
    {
        // The inner scope closes the stream, so the palette text is on disk before the build step
        // reads it.
        std::ofstream pal(dir / "pal.txt");
        for (int i = 0; i < 256; ++i) pal << i << " " << (255 - i) << " 9\n";
    }
    // A walkabout set: 8 frames of 20 x 20, two colours over transparency.
    RgbaImage walk{160, 20, std::vector<uint8_t>(160 * 20 * 4, 0)};
    // The colour written equals palette entry c exactly, so the expected indices do not depend on
    // nearest-colour matching.
    auto px = [&](int x, int y, int c) {
        uint8_t* p = walk.rgba.data() + 4 * (y * 160 + x);
        p[0] = uint8_t(c); p[1] = uint8_t(255 - c); p[2] = 9; p[3] = 255;
    };
    px(0, 0, 40);
    px(0, 1, 50);
    px(21, 0, 50);
    writepng((dir / "walk.png").string(), walk);
    std::ofstream(dir / "graphics.json") << R"({"palettes": ["pal.txt"], "font": "builtin",
        "sprites": {"walkabout": ["walk.png", "walk.png"]}, "texts": ["Gold", "Items"]})";
    BuildContext ctx;
    ctx.srcdir = dir;
    ctx.archinym = "kt";
    buildgraphics(ctx);
    for (auto* name : {"palettes.bin", "kt.mas", "kt.fnt", "kt.pt4", "defpal4.bin", "kt.pal", "kt.stt"})
        EXPECT_TRUE(ctx.out.has(name)) << name;
    // A 20 x 20 frame at two pixels a byte takes 200 bytes, and eight frames make 1600 for a
    // picture. A column is 10 bytes, which gives the offset 200 + 10 below.
    ASSERT_EQ(ctx.out.lumps["kt.pt4"].size(), 2u * 1600);
    EXPECT_EQ(ctx.out.lumps["kt.pt4"][0], 0x12);        // frame 0: column 0 holds values 1, 2
    EXPECT_EQ(ctx.out.lumps["kt.pt4"][200 + 10], 0x20); // frame 1, column 1: value 2 (colour 50) first
    // The same picture listed twice still gets two palettes, numbers 0 and 1.
    EXPECT_EQ(ctx.out.lumps["defpal4.bin"], (Bytes{0, 0, 1, 0}));
    Bytes pal = ctx.out.lumps["kt.pal"];
    EXPECT_EQ((Bytes(pal.begin(), pal.begin() + 4)), (Bytes{0x5C, 0x11, 0x01, 0x00}));
    EXPECT_EQ((Bytes(pal.begin() + 16, pal.begin() + 19)), (Bytes{0, 40, 50}));
    // The player's own readers on the written lumps.
    for (auto& [name, bytes] : ctx.out.lumps) writefile(dir / name, bytes);
    session.workingdir = dir.string();
    session.archinym = "kt";
    session.gamebase = (dir / "kt").string();
    std::array<Rgb, 256> master{};
    loadpalette(master, 0);
    // The exact 40 shows that the eight-bit palette was read: scaled to six bits and widened again
    // it would be 43.
    EXPECT_EQ(master[40], (Rgb{40, 215, 9}));
    EXPECT_EQ(defaultpalette(4, 1), 1);
    EXPECT_EQ(readglobaltext(1, "", 10), "Items");
    // The sprite record staged in page 2 as the game does, then drawn.
    std::ifstream pt(dir / "kt.pt4", std::ios::binary);
    pt.read(reinterpret_cast<char*>(vpage(2).data()), 1600);
    // Two header words and 200 bytes of packed pixels, which fill 100 words.
    std::array<int32_t, 2 + 100> spr{};
    grabsprite(spr, 0, 0, 0, 20, 20, 2);
    // The sixteen colour numbers are packed two to a word, low byte first: value 0 is 0, value 1
    // is 40 and value 2 is 50.
    std::array<int32_t, 8> slot = {0 | 40 << 8, 50, 0, 0, 0, 0, 0, 0};
    // Clearing the page first makes sure that the pixels read below come from this drawing and not
    // from an earlier test.
    clearpage(0);
    setclip();
    drawsprite(spr, 0, slot, 0, 100, 100, 0, true);
    EXPECT_EQ(readpixel(100, 100, 0), 40);
    EXPECT_EQ(readpixel(100, 101, 0), 50);
    EXPECT_EQ(readpixel(101, 100, 0), 0);
    fs::remove_all(dir);
}

TEST(KitImages, DemoGraphicsBuild)
{
    BuildContext ctx;
    ctx.srcdir = fs::path(VD_SOURCE_DIR) / "games" / "demo";
    ctx.archinym = "demo";
    buildgraphics(ctx);
    ASSERT_TRUE(ctx.out.has("palettes.bin"));
    EXPECT_EQ(ctx.out.lumps["palettes.bin"].size(), 4u + 768);
    EXPECT_EQ(ctx.out.lumps["demo.fnt"], fontfile(builtinfontbytes()));
    EXPECT_TRUE(ctx.warnings.empty());
}
