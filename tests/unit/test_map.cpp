// Map lumps into the shared arrays: shapes, layers, corrupt sizes, NPCs,
// doors, names, the header and the foe map.
#include "data/archive.h"
#include "state/exit.h"
#include "state/gamestate.h"
#include "state/session.h"
#include "world/map.h"
#include "world/mapfiles.h"

#include "test_maphelpers.h"
#include "unit/freshrun.h"

#include <gtest/gtest.h>

using namespace maptest;

namespace {

// Cells are packed two to a 16-bit word after W and H, the even cell in the low byte. Cell 5 is
// the high byte of word 4. The mask drops the sign bits that the shift brings down from a negative
// word.
int cellbyte(int i) { return (maptiles[2 + i / 2] >> (8 * (i % 2))) & 255; }
int passbyte(int i) { return (mappass[2 + i / 2] >> (8 * (i % 2))) & 255; }

// Cell i gets the value start + i, so with the default start a small lump holds no zero cell, and
// a 0 in the array can only mean that the cell was not read.
std::vector<uint8_t> counting(int n, int start = 1)
{
    std::vector<uint8_t> v;
    for (int i = 0; i < n; ++i) v.push_back(static_cast<uint8_t>(start + i));
    return v;
}

class MapTest : public FreshRun {
protected:
    void SetUp() override
    {
        FreshRun::SetUp();
        // The door test indexes gen by genword::version, so the vector needs its elements before a
        // test writes to it.
        gen.resize(105);
        session.workingdir = tempdir().string();
        session.gamebase = (tempdir() / "game").string();
    }
};

}  // namespace

// The file size alone decides between one layer and three. The fixed part is 11 bytes (7 of
// header, 4 for W and H), so 17 cells make 28 bytes and 27 cells make 38, on either side of the
// limit of 29. Each layer is read in whole words: 3x3 gives 9 / 2 = 4 words a layer, hence 8 bytes
// for one layer and 3 * 8 = 24 for three.
TEST_F(MapTest, TileLayersFollowTheFileSizeRule)
{
    struct Case {
        const char* what;
        int w, h, cells;   // cells written after W and H
        int expectbytes;   // bytes of the cell string that hold file data
    } cases[] = {
        // 3x3 one layer: four words (cells 0-7), cell (2,2) never read.
        {"3x3 one layer", 3, 3, 9, 8},
        // 28 bytes is below 3*9+2 = 29: still one layer.
        {"3x3 one layer with slack", 3, 3, 17, 8},
        {"3x3 three layers", 3, 3, 27, 24},
        {"2x2 three layers", 2, 2, 12, 12},
        {"4x4 one layer", 4, 4, 16, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Stale values everywhere show that the load clears what the file does not fill: the cells
        // past expectbytes must read 0, not 77.
        maptiles.fill(77);
        std::string p = writefile("tiles.t", gridlump(c.w, c.h, counting(c.cells)));
        ASSERT_TRUE(loadtilemapfile(p));
        EXPECT_EQ(maptiles[0], c.w);
        EXPECT_EQ(maptiles[1], c.h);
        for (int i = 0; i < 3 * c.w * c.h; ++i) {
            EXPECT_EQ(cellbyte(i), i < c.expectbytes ? i + 1 : 0) << "cell byte " << i;
        }
        // This is the first word after the room for three layers. For 3x3 the 27 cells end in word
        // 15, and the index is 2 + 28 / 2 = 16.
        EXPECT_EQ(maptiles[2 + (3 * c.w * c.h + 1) / 2], 0);
    }
}

TEST_F(MapTest, HighTileBytesSignExtendTheWordOnly)
{
    std::string p = writefile("tiles.t", gridlump(2, 1, {0x10, 0xF0}));
    ASSERT_TRUE(loadtilemapfile(p));
    // The bytes 10h and F0h join low byte first into F010h, which is -4080 as a signed word. Code
    // that wants the cell itself has to mask it, as cellbyte does.
    EXPECT_EQ(maptiles[2], static_cast<int16_t>(0xF010));
    EXPECT_EQ(cellbyte(1), 0xF0);
}

// W and H must each be positive, their product at most 32000, and the file long enough for one
// layer. The signs need a check of their own, since -100 * -100 is a harmless looking 10000. A
// refused lump returns false and leaves a 1x1 map of zeros, so later code still finds a valid
// shape.
TEST_F(MapTest, CorruptSizesAreRefusedAsAnEmptyMap)
{
    auto raw = [](int w, int h, int cells) { return gridlump(w, h, std::vector<uint8_t>(cells, 9)); };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"width 0", raw(0, 5, 10)},
        {"height 0", raw(5, 0, 10)},
        {"negative width", raw(-3, 5, 40)},
        {"negative both (product positive)", raw(-100, -100, 100)},
        {"32200 cells", raw(161, 200, 100)},
        {"huge height", raw(1, 32767, 100)},
        {"shorter than it claims", raw(10, 10, 20)},
        {"header cut short", {0xFD, 0x99, 0x99, 0, 0, 4, 0, 3}},
        {"empty file", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        maptiles.fill(5);
        std::string p = writefile("bad.t", c.bytes);
        EXPECT_FALSE(loadtilemapfile(p));
        EXPECT_EQ(maptiles[0], 1);
        EXPECT_EQ(maptiles[1], 1);
        EXPECT_EQ(maptiles[2], 0);
        // Word 48002 lies just past the largest map: 2 words of shape and 3 * 32000 / 2 = 48000
        // words of cells end at 48001.
        EXPECT_EQ(maptiles[48002], 0);
    }
    // The largest map the arrays hold is accepted, all three layers.
    std::string p = writefile("big.t", raw(160, 200, 3 * 32000));
    // The length 96004 does not fit the header's 16-bit field, which holds 30468 here. All three
    // layers still load, so the tile loader does not stop at that field.
    EXPECT_TRUE(loadtilemapfile(p));
    EXPECT_EQ(maptiles[48001], 0x0909);
}

TEST_F(MapTest, PassabilityLoadsMissingKeepsCorruptClears)
{
    // The tile map goes first because a refused pass map takes its shape from it.
    ASSERT_TRUE(loadtilemapfile(writefile("t", gridlump(3, 2, counting(6)))));
    loadpassmapfile(writefile("p", gridlump(3, 2, {1, 2, 4, 8, 128, 64})), "missing", "corrupt");
    EXPECT_EQ(mappass[0], 3);
    EXPECT_EQ(mappass[1], 2);
    EXPECT_EQ(passbyte(4), 128);
    EXPECT_EQ(passbyte(5), 64);

    loadpassmapfile((tempdir() / "nosuch.p").string(), "missing", "corrupt");
    EXPECT_EQ(passbyte(4), 128) << "a missing lump leaves the pass map as it was";

    // Width 0 makes the lump corrupt, which is handled differently from a missing one: the old
    // cells are cleared instead of kept.
    loadpassmapfile(writefile("p", gridlump(0, 2, {1, 2})), "missing", "corrupt");
    EXPECT_EQ(mappass[0], 3) << "refused: an open pass map of the tile map's shape";
    EXPECT_EQ(mappass[1], 2);
    EXPECT_EQ(passbyte(4), 0);

    // A length field claiming fewer bytes than the shape reads only those words.
    std::vector<uint8_t> b = gridlump(3, 2, {15, 15, 15, 15, 15, 15});
    // Bytes 5 and 6 are the header's length field, low byte first. Six bytes cover W, H and cells
    // 0 and 1, so cell 2 reads 0 although the file holds 15 there.
    b[5] = 6;   // W, H and one word of cells
    b[6] = 0;
    loadpassmapfile(writefile("p", b), "missing", "corrupt");
    EXPECT_EQ(passbyte(1), 15);
    EXPECT_EQ(passbyte(2), 0);
    EXPECT_EQ(mappass[0], 3);
}

// The lump is five columns of 300 words: x, y, definition, facing and frame. Positions become
// pixels at 20 to a tile, and the stored y is one too high, so y 5 gives (5 - 1) * 20 = 80. A
// definition is stored plus one and negated for a hidden NPC, so the valid values run from -36 to
// 36.
TEST_F(MapTest, NpcPlacementsWithRangeChecks)
{
    std::vector<int> w(1500, 0);
    auto set = [&](int i, int x, int y1, int id, int facing, int walk) {
        w[i] = x;
        w[300 + i] = y1;
        w[600 + i] = id;
        w[900 + i] = facing;
        w[1200 + i] = walk;
    };
    set(0, 4, 1, 2, 3, 1);     // stored y 1 is row 0
    set(1, 2, 5, -7, 2, 0);    // hidden NPC of definition 6
    set(2, 1, 1, 37, 9, 4);    // definition, facing and frame all out of range
    set(3, 1, 1, -37, -1, -1);
    set(299, 7, 8, 36, 1, 3);
    std::vector<uint8_t> b = header(3000);
    for (int v : w) putword(b, v);
    // Element 300 lies past the 300 placements of the lump; the load has to clear it as well.
    npcs[300].id = 5;
    loadnpclocationsfile(writefile("l", b));
    EXPECT_EQ(npcs[0].x, 80);
    EXPECT_EQ(npcs[0].y, 0);
    EXPECT_EQ(npcs[0].id, 2);
    EXPECT_EQ(npcs[0].facing, 3);
    EXPECT_EQ(npcs[0].walk, 1);
    EXPECT_EQ(npcs[1].id, -7);
    EXPECT_EQ(npcs[1].y, 80);
    // 37 and -37 are the first values outside the range on each side. Each bad field becomes 0,
    // and a definition of 0 leaves the placement empty.
    for (int i : {2, 3}) {
        EXPECT_EQ(npcs[i].id, 0) << i;
        EXPECT_EQ(npcs[i].facing, 0) << i;
        EXPECT_EQ(npcs[i].walk, 0) << i;
    }
    EXPECT_EQ(npcs[299].id, 36);
    EXPECT_EQ(npcs[299].y, 140);
    EXPECT_EQ(npcs[4].id, 0) << "definition 0 is an empty placement";
    EXPECT_EQ(npcs[300].id, 0);

    // A missing lump gives zero data: every placement empty.
    loadnpclocationsfile((tempdir() / "nosuch.l").string());
    EXPECT_EQ(npcs[0].id, 0);
    EXPECT_EQ(npcs[0].x, 0);
}

TEST_F(MapTest, NpcDefinitionsSpeedThreeBecomesTen)
{
    std::vector<uint8_t> b = header(1080);
    // Each of the 36 definitions has 15 words, 1080 bytes in all. Word d * 100 + k names its own
    // place, except word 3, the speed, which runs through 0 to 3.
    for (int d = 0; d < 36; ++d)
        for (int k = 0; k < 15; ++k) putword(b, k == 3 ? (d % 4) : d * 100 + k);
    loadnpcdefsfile(writefile("n", b));
    EXPECT_EQ(npcdefs[35][14], 3514);
    EXPECT_EQ(npcdefs[2][3], 2);
    EXPECT_EQ(npcdefs[3][3], 10);
    // Short lump: the rest reads 0.
    loadnpcdefsfile(writefile("n", std::vector<uint8_t>(b.begin(), b.begin() + 7 + 30)));
    // The cut lump holds the header and 30 bytes, exactly definition 0, so definition 1 is the
    // first to read 0.
    EXPECT_EQ(npcdefs[0][14], 14);
    EXPECT_EQ(npcdefs[1][0], 0);
}

// The lump has no header, only a 600-byte record for each map: 100 x words, 100 y words and 100
// existence words. In memory the existence words become bits from element 200 on, and any nonzero
// word counts, as -1 does for door 99.
TEST_F(MapTest, DoorsNeedVersionTwoAndFillTheBitset)
{
    std::vector<uint8_t> b(600, 0);   // map 0: nothing
    std::vector<int> rec(300, 0);
    rec[0] = 4, rec[100] = 6, rec[200] = 1;
    rec[99] = 2, rec[199] = 3, rec[299] = -1;
    rec[50] = 9;   // position without the existence word
    for (int v : rec) putword(b, v);
    std::string p = writefile("game.dox", b);
    doors.fill(0);
    doors[5] = 55;
    gen[genword::version] = 1;
    loaddoorsfile(p, 1);
    EXPECT_EQ(doors[5], 55) << "older games keep the table";
    gen[genword::version] = 6;
    loaddoorsfile(p, 1);
    EXPECT_EQ(doorx(0), 4);
    EXPECT_EQ(doory1(0), 6);
    EXPECT_TRUE(doorexists(0));
    EXPECT_TRUE(doorexists(99));
    EXPECT_FALSE(doorexists(50));
    EXPECT_FALSE(doorexists(100));
    EXPECT_EQ(doors[200], 1);
    EXPECT_EQ(doors[206], 8);   // bit 99 = bit 3 of element 206
    // Map 0's record is all zero, so loading it must also clear the bits left by map 1.
    loaddoorsfile(p, 0);
    EXPECT_FALSE(doorexists(0));
}

// The lump is five arrays of 200 words, one after the other. Word a * 1000 + k shows which array
// and which link a value came from.
TEST_F(MapTest, DoorLinksArraysAndMissing)
{
    std::vector<uint8_t> b = header(2000);
    for (int a = 0; a < 5; ++a)
        for (int k = 0; k < 200; ++k) putword(b, a * 1000 + k);
    DoorLinks l;
    EXPECT_TRUE(loaddoorlinksfile(writefile("d", b), l));
    EXPECT_EQ(l.source[7], 7);
    EXPECT_EQ(l.dest[7], 1007);
    EXPECT_EQ(l.destmap[199], 2199);
    EXPECT_EQ(l.tag1[0], 3000);
    EXPECT_EQ(l.tag2[1], 4001);
    // A missing lump returns false and zeroes the links, so those of the last map cannot linger.
    EXPECT_FALSE(loaddoorlinksfile((tempdir() / "nosuch.d").string(), l));
    EXPECT_EQ(l.tag2[1], 0);
}

TEST_F(MapTest, MapNamesAreWideTextClampedTo39)
{
    std::vector<uint8_t> b(80, 0);            // map 0: empty name
    // The low byte of 0305h is 5, so the X after the fifth letter is not part of the name.
    std::vector<uint8_t> r = words({0x0305, 'T', 'o', 'w', 'n', 's', 'X'});
    r.resize(80, 0);
    b.insert(b.end(), r.begin(), r.end());
    // A record is 80 bytes, a length word and 39 characters. The claimed 200 is cut to 39, or the
    // name would run on into the next record.
    std::vector<uint8_t> longname = words({200});
    for (int i = 0; i < 39; ++i) putword(longname, 'a' + i % 26);
    b.insert(b.end(), longname.begin(), longname.end());
    std::string p = writefile("game.mn", b);
    EXPECT_EQ(mapnamefile(p, 0), "");
    EXPECT_EQ(mapnamefile(p, 1), "Towns") << "length is the low byte of word 0";
    EXPECT_EQ(mapnamefile(p, 2).size(), 39u);
    EXPECT_EQ(mapnamefile(p, 3), "") << "past the file";
    EXPECT_EQ(mapnamefile(p, -1), "");
}

TEST_F(MapTest, HeaderRecordAndItsTileAnimation)
{
    std::vector<uint8_t> map(40, 0);
    std::vector<uint8_t> rec = words({1, -1, 1, 1, 40, 2, 17, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1, 0, 0, 3});
    map.insert(map.end(), rec.begin(), rec.end());
    writefile("game.map", map);
    std::vector<uint8_t> tap(80, 0);
    std::vector<uint8_t> t1 = words({96, 0, 3, 5, 0});
    t1.resize(80, 0);
    tap.insert(tap.end(), t1.begin(), t1.end());
    writefile("game.tap", tap);
    // A header record has 20 words, 0 to 19. Element 20 and the old animation offset are set
    // beforehand to show that the load clears both.
    gmap[20] = 9;
    tileanimstate[0][1] = 4;
    loadmapheader(1);
    EXPECT_EQ(gmap[mapword::tileset], 1);
    EXPECT_EQ(gmap[mapword::music], -1);
    EXPECT_EQ(gmap[mapword::outside], 17);
    EXPECT_EQ(gmap[mapword::layers], 3);
    EXPECT_EQ(gmap[20], 0);
    EXPECT_EQ(tileanimdefs[0], 96);
    EXPECT_EQ(tileanimdefs[2], 3);
    EXPECT_EQ(tileanimstate[0][1], 0);
    // A map past the end of the lump: an all-zero header.
    loadmapheader(7);
    EXPECT_EQ(gmap[mapword::music], 0);
    EXPECT_EQ(tileanimdefs[0], 0);
}

TEST_F(MapTest, FoeMapBytesUnderTiles)
{
    // The foe map is looked up by the loaded tile map's width and height, so the tile map has to
    // be there first.
    ASSERT_TRUE(loadtilemapfile(writefile("t", gridlump(3, 2, counting(6)))));
    ASSERT_TRUE(openfoemapfile(writefile("e", gridlump(3, 2, {0, 1, 2, 3, 4}))));   // one byte short
    EXPECT_EQ(foemapset(1, 0), 1);
    EXPECT_EQ(foemapset(1, 1), 4);
    EXPECT_EQ(foemapset(2, 1), 0) << "past the end of the file";
    // Without the check on x, (3, 0) would read cell 3, the start of the next row, and give 3.
    EXPECT_EQ(foemapset(3, 0), 0) << "outside the map";
    EXPECT_EQ(foemapset(-1, 0), 0);
    closefoemap();
    EXPECT_EQ(foemapset(1, 0), 0);
    EXPECT_FALSE(openfoemapfile((tempdir() / "nosuch.e").string()));
}

// The current map's foe map stays open while the map is played; the exit
// clean-up closes it before the working directory goes.
TEST_F(MapTest, ExitCleanupClosesTheFoeMap)
{
    ASSERT_TRUE(loadtilemapfile(writefile("t", gridlump(3, 2, counting(6)))));
    ASSERT_TRUE(openfoemapfile(writefile("e", gridlump(3, 2, {7, 1, 2, 3, 4, 5}))));
    // A nonzero value first proves the foe map is open, so the 0 afterwards comes from the
    // clean-up.
    ASSERT_EQ(foemapset(0, 0), 7);
    resetexitstate();
    exitcleanup();
    EXPECT_EQ(foemapset(0, 0), 0);
    resetexitstate();
}

// The numbered lump names come from the archive code; until it is merged the
// placeholder names nothing and this is skipped.
TEST_F(MapTest, NumberedLumpsBelowAndAbove100)
{
    if (numberedlumpname(5, "t").empty()) GTEST_SKIP() << "numberedlumpname is still a placeholder";
    writefile("game.t05", gridlump(5, 1, counting(5)));
    writefile("100.t", gridlump(7, 1, counting(7)));
    writefile("game.t99", gridlump(9, 1, counting(9)));
    // Each file has its own width, so the width tells which one was opened: two digits after
    // game.t below 100, the number in front from 100 on.
    for (auto [map, w] : {std::pair{5, 5}, {100, 7}, {99, 9}}) {
        loadtilemap(map);
        EXPECT_EQ(maptiles[0], w) << "map " << map;
    }
}
