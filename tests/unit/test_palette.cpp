// Master palettes, 16-colour palettes and their defaults, read from a game's files.
#include "data/palette.h"
#include "data/records.h"
#include "state/session.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace {
namespace fs = std::filesystem;
class GameDir : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("vdpal" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        session.workingdir = dir.string();
        session.archinym = "t";
        session.gamebase = (dir / "t").string();
    }
    void TearDown() override { fs::remove_all(dir); }
    void write(const std::string& name, const std::vector<uint8_t>& b)
    {
        std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), b.size());
    }
    static void word(std::vector<uint8_t>& b, int v) { b.push_back(v & 255); b.push_back((v >> 8) & 255); }
    static std::vector<uint8_t> memimage(const std::vector<int>& words)
    {
        std::vector<uint8_t> b = {0xFD, 0x99, 0x99, 0, 0};
        word(b, static_cast<int>(words.size() * 2));
        for (int w : words) word(b, w);
        return b;
    }
    // The record layer lands in another branch; until then its placeholder reads nothing.
    bool recordlayer()
    {
        write("probe.bin", memimage({42}));
        std::array<int32_t, 1> a{};
        loadmemimage((dir / "probe.bin").string(), a.data(), 1, "probe");
        return a[0] == 42;
    }
};
} // namespace

TEST_F(GameDir, PalettesBinHeaderAndRecordSizes)
{
    std::vector<uint8_t> b = {4, 0, 0, 3};   // H = 4, R = 768
    for (int i = 0; i < 3 * 768; ++i) b.push_back(static_cast<uint8_t>(i / 768 * 50 + i % 3));
    write("palettes.bin", b);
    std::array<Rgb, 256> p{};
    loadpalette(p, 2);   // bytes 1540 on
    EXPECT_EQ(p[0], (Rgb{100, 101, 102}));
    EXPECT_EQ(p[255], (Rgb{100, 101, 102}));
    p[7] = Rgb{1, 2, 3};
    loadpalette(p, 3);   // past the file: unchanged
    loadpalette(p, -7);
    EXPECT_EQ(p[7], (Rgb{1, 2, 3}));
    write("palettes.bin", {0x00, 0x80, 0x00, 0x80});   // H = R = -32768
    loadpalette(p, 1);
    EXPECT_EQ(p[7], (Rgb{1, 2, 3}));
}

TEST_F(GameDir, DefaultPaletteTable)
{
    write("defpal4.bin", {1, 0, 2, 0, 3, 0, 0xFF, 0xFF});
    struct { int type, number, want; } cases[] = {{4, 3, 65535}, {4, 0, 1}, {4, 4, 0}, {4, -1, 0}, {5, 0, 0}};
    for (auto& c : cases) EXPECT_EQ(defaultpalette(c.type, c.number), c.want) << c.type << "/" << c.number;
}

TEST_F(GameDir, ProvisionalPalette)
{
    std::array<Rgb, 256> p{};
    p[0] = Rgb{9, 9, 9};
    provisionalpalette(p);
    EXPECT_EQ(p[0], (Rgb{9, 9, 9}));
    EXPECT_EQ(p[8], (Rgb{87, 87, 87}));
    EXPECT_EQ(p[15], (Rgb{255, 255, 255}));
    EXPECT_EQ(p[4], (Rgb{168, 0, 0}));
    EXPECT_EQ(p[11], (Rgb{87, 255, 255}));
}

TEST_F(GameDir, MasComponentsScaleFrom63)
{
    if (!recordlayer()) GTEST_SKIP() << "needs loadmemimage from the record layer (runs after the merge)";
    std::vector<int> w(768, 0);
    w[0] = 0; w[1] = 1; w[2] = 32; w[3] = 63; w[4] = 99; w[5] = -3;
    write("t.mas", memimage(w));
    std::array<Rgb, 256> p{};
    loadpalette(p, 5);
    EXPECT_EQ(p[0], (Rgb{0, 7, 131}));
    EXPECT_EQ(p[1], (Rgb{255, 255, 0}));   // out of range clamped
}

TEST_F(GameDir, SixteenColourPalettesInBothLayouts)
{
    if (!recordlayer()) GTEST_SKIP() << "needs readrecord and loadmemimage from the record layer (runs after the merge)";
    // New layout: highest number 9, palette n in record n + 1 with words 100n + k.
    std::vector<uint8_t> pal;
    word(pal, 4444); word(pal, 9);
    for (int i = 2; i < 8; ++i) word(pal, 0);
    for (int n = 0; n <= 9; ++n) for (int k = 0; k < 8; ++k) word(pal, 100 * n + k);
    write("t.pal", pal);
    write("defpal4.bin", {0, 0, 0, 0, 0, 0, 7, 0, 12, 0});
    std::array<int32_t, 24> a{};
    loadpal16(a.data(), 24, 1, 9, 4, 0);
    EXPECT_EQ(a[8], 900);
    EXPECT_EQ(a[15], 907);
    loadpal16(a.data(), 24, 1, 10, 4, 0);
    EXPECT_EQ(a[8], 0);
    loadpal16(a.data(), 24, 0, -1, 4, 3);   // walkabout sprite 3 -> defpal4 word 3 = 7
    EXPECT_EQ(a[0], 700);
    loadpal16(a.data(), 24, 0, -1, -1, 3);   // no type: unchanged
    EXPECT_EQ(a[0], 700);
    loadpal16(a.data(), 24, 0, -1, 4, 4);   // default 12 is past the highest: zeros
    EXPECT_EQ(a[0], 0);
    loadpal16(a.data(), 24, 3, 1, 4, 0);    // slot 3 does not fit 24 words: nothing written
    // A header that claims more palettes than the file holds: a record past
    // the end (or cut short) keeps the slot's colours.
    loadpal16(a.data(), 24, 1, 9, 4, 0);
    std::vector<uint8_t> cut(pal.begin(), pal.end() - 16 - 4);   // palette 8 cut short, 9 gone
    cut[2] = 12;                                                     // highest number 12
    write("t.pal", cut);
    for (int n : {8, 9, 12}) {
        loadpal16(a.data(), 24, 1, n, 4, 0);
        EXPECT_EQ(a[8], 900) << n;
        EXPECT_EQ(a[15], 907) << n;
    }
    loadpal16(a.data(), 24, 1, 7, 4, 0);
    EXPECT_EQ(a[8], 700);
    // Old layout: one memory image, palette n at words 8n.
    std::vector<int> words;
    for (int n = 0; n < 3; ++n) for (int k = 0; k < 8; ++k) words.push_back(10 * n + k + 1);
    write("t.pal", memimage(words));
    loadpal16(a.data(), 24, 2, 2, 4, 0);
    EXPECT_EQ(a[16], 21);
    loadpal16(a.data(), 24, 2, 200, 4, 0);
    EXPECT_EQ(a[16], 0);
}
