// Interface colours, global texts, the box operations and the game font.
#include "data/font.h"
#include "gfx/video.h"
#include "state/gamestate.h"
#include "state/session.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

TEST(InterfaceColours, BuiltInTable)
{
    std::array<int32_t, 48> t{};
    defaultinterfacecolours(t);
    EXPECT_EQ(t[0], 0);
    EXPECT_EQ(t[8], 2);
    EXPECT_EQ(t[9], 18);
    EXPECT_EQ(t[14], 240);
    EXPECT_EQ(t[17], 240);
    EXPECT_EQ(t[18], 18);
    EXPECT_EQ(t[47], 252);
}

TEST(Boxes, CenterBoxGeometry)
{
    defaultinterfacecolours(uilook);
    setclip();
    clearpage(0);
    // A box 100 by 80 centred on 160, 100 has its edges at 160 - 50 = 110 and 210, and at 60 and
    // 140. Both edges are drawn, so the border spans 101 by 81 pixels and the fill runs from 111
    // to 209 and from 61 to 139.
    centerbox(160, 100, 100, 80, 1, 0);
    auto at = [](int x, int y) { return readpixel(x, y, 0); };
    EXPECT_EQ(at(150, 100), 18);
    EXPECT_EQ(at(111, 61), 18);
    EXPECT_EQ(at(209, 139), 18);
    for (int x : {110, 150, 210}) { EXPECT_EQ(at(x, 60), 28) << x; EXPECT_EQ(at(x, 140), 28) << x; }
    for (int y : {60, 100, 140}) { EXPECT_EQ(at(110, y), 28) << y; EXPECT_EQ(at(210, y), 28) << y; }
    EXPECT_EQ(at(211, 100), 0);
    EXPECT_EQ(at(150, 141), 0);
    EXPECT_EQ(at(109, 100), 0);
    clearpage(0);
    centerfuz(160, 100, 100, 80, 1, 0);
    EXPECT_EQ(at(110, 100), 28);
    EXPECT_NE(at(150, 100), at(151, 100));   // checkerboard fill
    clearpage(0);
    centerbox(160, 100, 100, 80, 16, 0);   // no such style
    EXPECT_EQ(at(150, 100), 0);
}

TEST(GlobalText, LengthsDefaultsAndMaximum)
{
    auto dir = fs::temp_directory_path() / ("vdstt" + std::to_string(::getpid()));
    fs::create_directories(dir);
    session.workingdir = dir.string();
    session.gamebase = (dir / "t").string();
    std::string stt;
    // A record is 11 bytes: a length byte and ten bytes of text. Record 1 claims 12 characters, so
    // its text runs on into K and L, the only bytes of record 2.
    stt += char(2); stt += "HP"; stt += std::string(8, '\0');
    stt += char(12); stt += "ABCDEFGHIJ"; stt += "KL";   // a length of 12 reads into the next record
    std::ofstream(dir / "t.stt", std::ios::binary) << stt;
    // The third value caps the result: record 1 gives ten characters at 10 and all twelve at 20.
    // Record 2 is incomplete and -1 does not exist, so both give the default, while a negative
    // maximum gives an empty text.
    struct { int n; int max; std::string want; } cases[] = {
        {0, 10, "HP"}, {0, 1, "H"}, {1, 10, "ABCDEFGHIJ"}, {1, 20, "ABCDEFGHIJKL"}, {2, 10, "dflt"},
        {-1, 10, "dflt"}, {0, -3, ""}};
    for (auto& c : cases) EXPECT_EQ(readglobaltext(c.n, "dflt", c.max), c.want) << c.n << "/" << c.max;
    fs::remove(dir / "t.stt");
    EXPECT_EQ(readglobaltext(0, "dflt", 10), "dflt");
    fs::remove_all(dir);
}
