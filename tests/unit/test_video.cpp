// Pages, clip, solid primitives, fades, page files, the screenshot and frame pacing.
#include "gfx/video.h"
#include "platform/platform.h"
#include "state/gamestate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {
// Pages, clip and palette observer are global, so each test starts from four cleared pages and the
// full clip rectangle, with platform output headless.
class Video : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::setheadless(true);
        for (int p = 0; p < 4; ++p) clearpage(p);
        setclip();
    }
    // The fade test's observer holds a reference to a local vector, so it has to be removed before
    // a later palette upload could call it.
    void TearDown() override { setpaletteobserver(nullptr); }
    // The rows and columns of page 0 holding colour c, as a bounding box.
    static std::array<int, 5> extent(int c)
    {
        // The start values lie outside the page, so a colour that is absent yields 999, 999, -1,
        // -1, 0, which the empty cases expect. The fifth number counts pixels and so reveals holes
        // that a bounding box would hide.
        int l = 999, t = 999, r = -1, b = -1, n = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x)
                if (vpage(0)[y * 320 + x] == c) { l = std::min(l, x); t = std::min(t, y); r = std::max(r, x); b = std::max(b, y); ++n; }
        return {l, t, r, b, n};
    }
};

std::vector<uint8_t> readfile(const std::filesystem::path& p)
{
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}
// The top byte is widened to unsigned before its shift, since as a promoted int a value of 128 or
// more would reach the sign bit.
uint32_t le32(const std::vector<uint8_t>& b, size_t o) { return b[o] | b[o + 1] << 8 | b[o + 2] << 16 | uint32_t(b[o + 3]) << 24; }
uint32_t le16(const std::vector<uint8_t>& b, size_t o) { return b[o] | b[o + 1] << 8; }
} // namespace

TEST_F(Video, RectangleClipsToTheClipRectangle)
{
    // Clip and result are left, top, right, bottom, all inclusive: columns 10 to 30 are 21 wide,
    // hence 21 * 21 pixels. Zero and negative sizes draw nothing here, unlike in drawbox.
    struct { int x, y, w, h; std::array<int, 4> clip; std::array<int, 5> want; } cases[] = {
        {-10, -10, 20, 20, {0, 0, 319, 199}, {0, 0, 9, 9, 100}},
        {310, 190, 20, 20, {0, 0, 319, 199}, {310, 190, 319, 199, 100}},
        {5, 5, 0, 10, {0, 0, 319, 199}, {999, 999, -1, -1, 0}},
        {5, 5, 10, -3, {0, 0, 319, 199}, {999, 999, -1, -1, 0}},
        {0, 0, 320, 200, {10, 20, 30, 40}, {10, 20, 30, 40, 21 * 21}},
        {100, 100, 5, 5, {0, 0, 50, 50}, {999, 999, -1, -1, 0}},
    };
    for (auto& c : cases) {
        clearpage(0);
        setclip(c.clip[0], c.clip[1], c.clip[2], c.clip[3]);
        rectangle(c.x, c.y, c.w, c.h, 7, 0);
        EXPECT_EQ(extent(7), c.want) << c.x << "," << c.y << " " << c.w << "x" << c.h;
    }
}

TEST_F(Video, FuzzyRectCountsParityFromTheBottomRow)
{
    // The background of 3 makes skipped pixels distinguishable from drawn ones. In the 2 by 2 case
    // the bottom row draws column 1 and the row above draws column 0.
    vpage(0).fill(3);
    fuzzyrect(0, 0, 2, 2, 9, 0);
    EXPECT_EQ(readpixel(0, 0, 0), 9);
    EXPECT_EQ(readpixel(1, 1, 0), 9);
    EXPECT_EQ(readpixel(1, 0, 0), 3);
    EXPECT_EQ(readpixel(0, 1, 0), 3);
    // Three rows: the bottom row (2) starts skipped, so the top row does too.
    fuzzyrect(10, 0, 3, 3, 9, 0);
    EXPECT_EQ(readpixel(10, 0, 0), 3);
    EXPECT_EQ(readpixel(11, 0, 0), 9);
    EXPECT_EQ(readpixel(10, 1, 0), 9);
    EXPECT_EQ(readpixel(10, 2, 0), 3);
    EXPECT_EQ(readpixel(11, 2, 0), 9);
}

TEST_F(Video, FuzzyRectMatchesEveryOtherPixelAtAnyWidthAndClip)
{
    // Widths either side of whole words, odd and even starts, a clip that cuts
    // the left edge: every pixel is the colour where row and column parity
    // say so and the page's own pattern elsewhere.
    struct { int x, y, w, h, clipx; } cases[] = {
        {0, 0, 1, 1, 0},   {3, 5, 7, 2, 0},   {8, 9, 8, 3, 0},    {1, 20, 9, 4, 0},  {5, 30, 17, 5, 0},
        {0, 40, 320, 3, 0}, {-3, 50, 30, 3, 0}, {10, 60, 40, 4, 13}, {301, 70, 30, 2, 0},
    };
    for (const auto& c : cases) {
        // The pattern stays below 7, so it cannot be mistaken for colour 200, and a skipped pixel
        // that was overwritten or shifted shows up.
        for (size_t i = 0; i < vpage(0).size(); ++i) vpage(0)[i] = static_cast<uint8_t>(i % 7);
        setclip(c.clipx, 0, 319, 199);
        fuzzyrect(c.x, c.y, c.w, c.h, 200, 0);
        setclip();
        // Parity counts from the clipped rectangle's left edge and bottom row.
        const int left = std::max(c.x, c.clipx), right = std::min(c.x + c.w - 1, 319), bottom = c.y + c.h - 1;
        // One row above and one below the rectangle are checked too, across the full page width,
        // to catch writes that spill over.
        for (int py = std::max(c.y - 1, 0); py <= std::min(bottom + 1, 199); ++py)
            for (int px = 0; px < 320; ++px) {
                const bool inside = px >= left && px <= right && py >= c.y && py <= bottom;
                // Offset of the first coloured column from the left edge. For the case at 10, 60
                // clipped at 13, the bottom row 63 starts at column 14 and row 62 at column 13.
                const int first = ((bottom - py) & 1) ? 0 : 1;
                const bool set = inside && ((px - left) & 1) == first;
                const int want = set ? 200 : static_cast<int>((py * 320 + px) % 7);
                ASSERT_EQ(readpixel(px, py, 0), want) << c.x << "," << c.y << " " << c.w << "x" << c.h << " at " << px << "," << py;
            }
    }
}

TEST_F(Video, DrawBoxWithNegativeSizesAndClip)
{
    // A negative size extends back from the start pixel and includes it: width -10 at 100 covers
    // 91 to 100. The fifth number is the outline alone, so corners are counted once: two rows of
    // 10 plus two sides of 3.
    struct { int x, y, w, h; std::array<int, 5> want; } cases[] = {
        {100, 100, -10, 5, {91, 100, 100, 104, 2 * 10 + 2 * 3}},
        {100, 100, 10, -5, {100, 96, 109, 100, 2 * 10 + 2 * 3}},
        {-5, -5, 10, 10, {0, 0, 4, 4, 5 + 5 + 3 + 3}},   // sides drawn along the clip edge
        {50, 50, 1, 1, {50, 50, 50, 50, 1}},
    };
    for (auto& c : cases) {
        clearpage(0);
        drawbox(c.x, c.y, c.w, c.h, 4, 0);
        EXPECT_EQ(extent(4), c.want) << c.x << "," << c.y << " " << c.w << "x" << c.h;
    }
    clearpage(0);
    drawbox(10, 10, 5, 5, 4, 0);
    EXPECT_EQ(readpixel(12, 12, 0), 0);   // hollow
}

TEST_F(Video, PutPixelFoldsWideXIntoFollowingRows)
{
    // The offset is y * 320 + x, so x = 330 on row 0 lands at column 10 of row 1, and x = 640 on
    // row 5 lands at column 0 of row 7.
    struct { int x, y, fx, fy; } cases[] = {{330, 0, 10, 1}, {640, 5, 0, 7}, {319, 199, 319, 199}};
    for (auto& c : cases) {
        clearpage(0);
        putpixel(c.x, c.y, 6, 0);
        EXPECT_EQ(readpixel(c.fx, c.fy, 0), 6) << c.x;
        // Reading folds in the same way, so the unfolded coordinates find the same pixel.
        EXPECT_EQ(readpixel(c.x, c.y, 0), 6) << c.x;
    }
    clearpage(0);
    putpixel(20, 199 + 0, 1, 0);
    // 199 * 320 + 320 is 64000, one past the last offset of the page.
    putpixel(320, 199, 6, 0);   // folds off the page: ignored
    putpixel(-1, 5, 6, 0);
    EXPECT_EQ(extent(6)[4], 0);
    EXPECT_EQ(readpixel(320, 199, 0), 0);
}

TEST_F(Video, BadPageNumbersDrawNowhere)
{
    rectangle(0, 0, 320, 200, 5, 7);
    putpixel(1, 1, 5, -1);
    for (int p = 0; p < 4; ++p) EXPECT_EQ(vpage(p)[0], 0);
}

TEST_F(Video, FadeTakes32UploadsOf8PerStep)
{
    std::array<Rgb, 256> black{}, white;
    white.fill(Rgb{255, 255, 255});
    // Set before the observer is installed, so this upload is not among those counted.
    setpalette(black);
    std::vector<int> seen;
    setpaletteobserver([&](const std::array<Rgb, 256>& p) { seen.push_back(p[17].g); });
    double t0 = platform::now();
    fadetopalette(white);
    ASSERT_EQ(seen.size(), 32u);
    // Each upload moves a channel by 8, giving 8, 16 and so on up to 248; the last one stops at
    // 255 instead of 256.
    for (size_t i = 0; i < 31; ++i) EXPECT_EQ(seen[i], int(8 * (i + 1))) << i;
    EXPECT_EQ(seen[31], 255);
    EXPECT_NEAR(platform::now() - t0, 32 * 0.015, 0.002);
    // fadein takes its target from masterpalette, so this must be filled before that call.
    masterpalette.fill(Rgb{10, 20, 30});
    fadeout(0, 0, 0);
    EXPECT_FALSE(fadedin);
    EXPECT_EQ(screenpalette[0], (Rgb{0, 0, 0}));
    fadein();
    EXPECT_TRUE(fadedin);
    EXPECT_EQ(screenpalette[200], (Rgb{10, 20, 30}));
    // Three fades of 32 uploads each. The last one needs only 4 steps to reach 30 from black, yet
    // still makes all 32.
    EXPECT_EQ(seen.size(), 96u);
}

TEST_F(Video, PageFilesUseFourPlanes)
{
    // The process id keeps test programs running at the same time out of each other's files.
    auto dir = std::filesystem::temp_directory_path() / ("vdpages" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto path = (dir / "pages.bin").string();
    for (int i = 0; i < pagebytes; ++i) vpage(1)[i] = static_cast<uint8_t>(i % 251);
    // Writing image 1 to a new file still leaves room for image 0 before it, which is why the file
    // is two pages long.
    savepage(path, 1, 1);
    auto bytes = readfile(path);
    ASSERT_EQ(bytes.size(), 2u * pagebytes);
    EXPECT_EQ(bytes[pagebytes + 0], 0);       // offset 0
    // Neighbouring bytes in the file are four pixels apart on the page. Each plane holds 16000
    // bytes, so plane 1 begins at 16000 with page offset 1.
    EXPECT_EQ(bytes[pagebytes + 1], 4);       // offset 4
    EXPECT_EQ(bytes[pagebytes + 16000], 1);   // second plane starts at offset 1
    EXPECT_EQ(bytes[pagebytes + 63999], 63999 % 251);
    loadpage(path, 1, 2);
    EXPECT_EQ(vpage(2), vpage(1));
    // A missing image or file changes nothing.
    vpage(3).fill(9);
    // The file holds images 0 and 1 only, so image 5 lies past its end.
    loadpage(path, 5, 3);
    loadpage((dir / "none").string(), 0, 3);
    EXPECT_EQ(vpage(3)[123], 9);
    std::filesystem::remove_all(dir);
}

TEST_F(Video, ScreenshotLayout)
{
    auto path = (std::filesystem::temp_directory_path() / ("vdshot" + std::to_string(::getpid()) + ".bmp")).string();
    std::array<Rgb, 256> pal{};
    // Three different channel values make the stored order of the colour bytes visible.
    pal[1] = Rgb{10, 20, 30};
    putpixel(0, 199, 1, 2);   // bottom-left pixel comes first
    putpixel(5, 0, 1, 2);
    ASSERT_TRUE(screenshot(path, 2, pal));
    auto b = readfile(path);
    std::filesystem::remove(path);
    // 54 header bytes, 256 palette entries of 4 bytes and 64000 pixels; the pixels therefore start
    // at 1078.
    ASSERT_EQ(b.size(), 65078u);
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[1], 'M');
    struct { size_t off; uint32_t value; bool wide; } fields[] = {
        {2, 65078, true}, {6, 0, true}, {10, 1078, true}, {14, 40, true}, {18, 320, true}, {22, 200, true},
        {26, 1, false}, {28, 8, false}, {30, 0, true}, {34, 64000, true}, {38, 2834, true}, {42, 2834, true},
        {46, 256, true}, {50, 256, true}};
    for (auto& f : fields) EXPECT_EQ(f.wide ? le32(b, f.off) : le16(b, f.off), f.value) << "offset " << f.off;
    EXPECT_EQ(b[54 + 4], 30);   // entry 1: blue, green, red, 0
    EXPECT_EQ(b[54 + 5], 20);
    EXPECT_EQ(b[54 + 6], 10);
    EXPECT_EQ(b[54 + 7], 0);
    EXPECT_EQ(b[1078], 1);
    // Rows are stored bottom up, so the top row comes after 199 others.
    EXPECT_EQ(b[1078 + 199 * 320 + 5], 1);
    EXPECT_FALSE(screenshot("/nonexistent-dir/x.bmp", 0, pal));
}

TEST_F(Video, SetWaitRoundsDownToWholeFrames)
{
    // A frame is 55 ms: 54 gives none, 80 and 100 give one, 110 gives two, and a negative time
    // does not wait.
    struct { int ms; double waited; } cases[] = {{54, 0}, {55, 0.055}, {80, 0.055}, {100, 0.055}, {110, 0.110}, {-5, 0}};
    for (auto& c : cases) {
        double t0 = platform::now();
        setwait(c.ms);
        dowait();
        double waited = platform::now() - t0;
        EXPECT_GE(waited, c.waited - 1e-9) << c.ms;
        EXPECT_LT(waited, c.waited + 0.0051) << c.ms;
    }
}

TEST_F(Video, SecondDowaitIsLoggedOnce)
{
    // Lines left in the log by earlier runs are counted as well, so the test compares the count
    // before and after.
    auto count = [] {
        std::ifstream f("g_debug.txt");
        int n = 0;
        for (std::string l; std::getline(f, l);) n += l == "dowait called without setwait";
        return n;
    };
    int before = count();
    setwait(0);
    // The first call uses up the setwait; only the second finds none pending and adds a line.
    dowait();
    dowait();
    EXPECT_EQ(count(), before + 1);
}

TEST_F(Video, CopyPageCopiesEverything)
{
    vpage(1).fill(8);
    copypage(1, 2);
    EXPECT_EQ(vpage(2), vpage(1));
}
