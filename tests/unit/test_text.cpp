// Glyph drawing, the outline, centring and the small text formatters.
#include "data/font.h"
#include "gfx/text.h"
#include "gfx/video.h"
#include "state/gamestate.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {
// A font whose character 'A' is a solid 8 x 8 block and 'B' only row 0 of column 0.
std::array<int32_t, 1025> testfont()
{
    std::array<int32_t, 1025> f{};
    for (int k = 0; k < 4; ++k) f[4 * 'A' + k] = static_cast<int16_t>(0xFFFF);
    f[4 * 'B'] = 0x0001;
    f[4 * 255 + 3] = 0x8000;   // column 7, row 7 of character 255
    return f;
}
class Text : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int p = 0; p < 4; ++p) clearpage(p);
        setfont(testfont());
        textcolor(7, 0);
    }
    static int count(int c)
    {
        int n = 0;
        for (auto v : vpage(0)) n += v == c;
        return n;
    }
};
} // namespace

TEST_F(Text, PrintClipsAtThePageEdges)
{
    printstr("A", 0, -3, 0);   // glyph rows 3..7 in page rows 0..4
    EXPECT_EQ(count(7), 8 * 5);
    EXPECT_EQ(readpixel(0, 4, 0), 7);
    EXPECT_EQ(readpixel(0, 5, 0), 0);
    clearpage(0);
    printstr("A", -4, 10, 0);   // only the right half
    EXPECT_EQ(count(7), 4 * 8);
    EXPECT_EQ(readpixel(3, 10, 0), 7);
    clearpage(0);
    printstr("AAA", 312, 0, 0);   // cut, not wrapped
    EXPECT_EQ(count(7), 64);
    EXPECT_EQ(readpixel(0, 1, 0), 0);
    clearpage(0);
    printstr("A", 0, 196, 0);
    EXPECT_EQ(count(7), 8 * 4);
    for (int y : {-8, 200}) printstr("A", 0, y, 1);
    printstr("A", 320, 0, 1);
    for (auto v : vpage(1)) ASSERT_EQ(v, 0);
}

TEST_F(Text, BackgroundFillsTheWholeCell)
{
    vpage(0).fill(2);
    printstr("B", 10, 10, 0);
    EXPECT_EQ(count(7), 1);
    EXPECT_EQ(readpixel(11, 10, 0), 2);   // no background: untouched
    textcolor(7, 5);
    printstr("B ", 10, 10, 0);
    EXPECT_EQ(count(7), 1);
    EXPECT_EQ(count(5), 16 * 8 - 1);
}

TEST_F(Text, GlyphsAbove127AndLongTextsAreSafe)
{
    printstr(std::string(1, char(255)), 0, 0, 0);
    EXPECT_EQ(readpixel(7, 7, 0), 7);
    printstr(std::string(100000, 'A'), -400000, 0, 0);
    printstr(std::string(5000, 'A'), 0, 20, 0);
    EXPECT_EQ(readpixel(319, 27, 0), 7);
}

// Every glyph pixel against the font's column bytes, for strings whose
// characters lie wholly on the page, cut at either edge, or above and below
// it, with and without a background, over a page that is not blank.
TEST_F(Text, PrintMatchesTheGlyphBitsAtEveryEdge)
{
    std::array<int32_t, 1025> f{};
    for (size_t w = 0; w < 1024; ++w) f[w] = static_cast<int32_t>((w * 2654435761u >> 7) & 0xFFFF);
    setfont(f);
    const std::string text = {'\x01', 'A', '\x7F', '\xC3', '\xFF'};
    for (int bg : {0, 5})
        for (int x : {-41, -12, -3, 0, 1, 273, 280, 300, 313, 319})
            for (int y : {-7, -2, 0, 96, 193, 199}) {
                for (int p = 0; p < pagebytes; ++p) vpage(0)[static_cast<size_t>(p)] = static_cast<uint8_t>(p % 7 + 20);
                Page want = vpage(0);
                textcolor(9, bg);
                printstr(text, x, y, 0);
                for (int dx = 0; dx < 8 * static_cast<int>(text.size()); ++dx)
                    for (int r = 0; r < 8; ++r) {
                        const int px = x + dx, py = y + r;
                        if (px < 0 || px >= pagewidth || py < 0 || py >= pageheight) continue;
                        const auto c = static_cast<unsigned char>(text[static_cast<size_t>(dx / 8)]);
                        const int word = f[static_cast<size_t>(4 * c + dx % 8 / 2)];
                        const int column = dx % 2 ? word >> 8 & 255 : word & 255;
                        uint8_t& at = want[static_cast<size_t>(py * pagewidth + px)];
                        if (column >> r & 1) at = 9;
                        else if (bg) at = static_cast<uint8_t>(bg);
                    }
                const auto diff = std::mismatch(want.begin(), want.end(), vpage(0).begin());
                ASSERT_TRUE(diff.first == want.end())
                    << "x " << x << ", y " << y << ", background " << bg << ": pixel " << (diff.first - want.begin());
            }
}

TEST_F(Text, EdgePrintOutlinesInInterfaceColour14)
{
    uilook[14] = 9;
    edgeprint("B", 10, 10, 4, 0);
    EXPECT_EQ(readpixel(11, 11, 0), 4);
    EXPECT_EQ(readpixel(10, 11, 0), 9);
    EXPECT_EQ(readpixel(12, 11, 0), 9);
    EXPECT_EQ(readpixel(11, 10, 0), 9);
    EXPECT_EQ(readpixel(11, 12, 0), 9);
    printstr("B", 50, 50, 0);   // the colour state is (colour, 0) afterwards
    EXPECT_EQ(readpixel(50, 50, 0), 4);
    // Positions far off the page draw nothing and do not overflow.
    clearpage(1);
    for (int x : {INT32_MIN, INT32_MAX, 0})
        for (int y : {INT32_MIN, INT32_MAX}) edgeprint("BB", x, y, 4, 1);
    edgeprint("BB", INT32_MAX, 0, 4, 1);
    edgeprint("BB", INT32_MIN, 0, 4, 1);
    int drawn = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) drawn += readpixel(x, y, 1) != 0;
    EXPECT_EQ(drawn, 0);
}

TEST(TextFormat, CentreNumbersAndPadding)
{
    struct { std::string t; int x, want; } centre[] = {
        {"abc", 160, 148}, {std::string(40, 'x'), 160, 0}, {std::string(40, 'x'), 0, 0},
        {"abc", 0, 0}, {"abc", 319, 295}, {"", 160, 160}};
    for (auto& c : centre) EXPECT_EQ(centretextx(c.t, c.x), c.want) << c.t.size() << "@" << c.x;
    EXPECT_EQ(numtext(0), " 0");
    EXPECT_EQ(numtext(5), " 5");
    EXPECT_EQ(numtext(-5), "-5");
    EXPECT_EQ(numtext(int64_t(3000000000)), " 3000000000");
    EXPECT_EQ(numtext16(65535), "-1");
    EXPECT_EQ(numtext16(32767), " 32767");
    EXPECT_EQ(numtextfloat(2.5), " 2.5");
    EXPECT_EQ(numtextfloat(-0.25), "-0.25");
    EXPECT_EQ(padtext("HELLO", ' ', 8), "HELLO   ");
    EXPECT_EQ(padtext("HELLO", ' ', 3), "HEL");
    EXPECT_EQ(padtext("HI", '.', -2), "");
}

TEST(BuiltinFont, HasGlyphsWhereTheGameExpectsThem)
{
    std::array<int32_t, 1025> f{};
    builtinfont(f);
    auto blank = [&](int c) { return f[4 * c] == 0 && f[4 * c + 1] == 0 && f[4 * c + 2] == 0 && f[4 * c + 3] == 0; };
    for (int c = 0; c < 256; ++c) {
        bool want = (c >= 1 && c <= 10) || (c >= 24 && c <= 27) || (c >= 33 && c <= 126) ||
                    (c >= 128 && c <= 173 && c != 168 && c != 171);
        EXPECT_EQ(!blank(c), want) << "character " << c;
    }
    // The column layout: 'I' is symmetric about column 2, and its top row is set in columns 1..3.
    int col1 = f[4 * 'I'] >> 8 & 255, col2 = f[4 * 'I' + 1] & 255;
    EXPECT_EQ(col1 & 1, 1);
    EXPECT_EQ(col2, 0x7F);
}
