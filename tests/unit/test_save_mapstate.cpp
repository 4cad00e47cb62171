// Remembered map state: each part in its file, restored with the size and
// fallback rules, and deleted at the end of a game.
#include "data/archive.h"
#include "gamefixture.h"
#include "state/gamestate.h"
#include "state/session.h"
#include "world/map.h"
#include "world/mapstate.h"
#include "unit/freshrun.h"

#include <gtest/gtest.h>

namespace {

Bytes gridlump(int w, int h, const Bytes& cells)
{
    const int len = static_cast<int>(cells.size()) + 4;
    Bytes b{0xFD, 0x99, 0x99, 0, 0, static_cast<uint8_t>(len & 255), static_cast<uint8_t>(len >> 8),
            static_cast<uint8_t>(w), 0, static_cast<uint8_t>(h), 0};
    b.insert(b.end(), cells.begin(), cells.end());
    return b;
}

Bytes counting(int n, int from)
{
    Bytes b;
    for (int i = 0; i < n; ++i) b.push_back(static_cast<uint8_t>(from + i));
    return b;
}

// Map 3 of a game whose lumps are a 4 x 3 map with three tile layers.
struct MapState : FreshRun {
    TempDir dir{true};

    void SetUp() override
    {
        FreshRun::SetUp();
        session.workingdir = dir.path.string();
        session.archinym = "test";
        session.gamebase = (dir / "test").string();
        writelumps(4, 3);
        loadtilemap(3);
        loadpassmap(3);
    }
    void writelumps(int w, int h)
    {
        writefilebytes(numberedlumpname(3, "t"), gridlump(w, h, counting(3 * w * h, 1)));
        writefilebytes(numberedlumpname(3, "p"), gridlump(w, h, counting(w * h, 100)));
    }
    // Changes that a script could have made on the map.
    void change()
    {
        gmap[0] = 2;
        gmap[20] = -70000;
        npcs[0] = NpcInstance{40, 60, 0, -20, -3, 2, 1, 7, 8};
        npcs[299].id = 36;
        npcdefs[35][14] = 99;
        maptiles[2] = 0x0A0B;        // layer 0, cells 0 and 1
        maptiles[2 + 6] = 0x3C3D;    // layer 1, cells 0 and 1
        maptiles[2 + 17] = 0x7F7E;   // layer 2, cells 10 and 11
        mappass[3] = 0x1515;
    }
    std::string file(const std::string& name) { return (dir / name).string(); }
};

TEST_F(MapState, EachPartHasItsFileAndComesBack)
{
    change();
    const auto g = gmap;
    const auto n = npcs;
    const auto d = npcdefs;
    const auto t = maptiles;
    const auto p = mappass;
    savemapstate(3, mappart::all, "map");
    EXPECT_EQ(readfilebytes(file("map3_map.tmp")).size(), 84u);
    EXPECT_EQ(readfilebytes(file("map3_l.tmp")).size(), 10800u);
    EXPECT_EQ(readfilebytes(file("map3_n.tmp")).size(), 2160u);
    // Header words are 4 bytes little-endian: -70000 is FFFEEE90h.
    const Bytes header = readfilebytes(file("map3_map.tmp"));
    EXPECT_EQ(Bytes(header.begin() + 80, header.end()), (Bytes{0x90, 0xEE, 0xFE, 0xFF}));
    // The tile map is a memory image of W, H and layer 0: 7 + 4 + 12 bytes.
    const Bytes tiles = readfilebytes(file("map3_t.tmp"));
    ASSERT_EQ(tiles.size(), 23u);
    EXPECT_EQ(Bytes(tiles.begin() + 7, tiles.begin() + 13), (Bytes{4, 0, 3, 0, 0x0B, 0x0A}));

    allocatestate();
    loadmapstate(3, mappart::all, "map", true);
    EXPECT_EQ(gmap, g);
    for (int i = 0; i < npcinstances; ++i) {
        EXPECT_EQ(npcs[i].x, n[i].x);
        EXPECT_EQ(npcs[i].id, n[i].id);
        EXPECT_EQ(npcs[i].stepy, n[i].stepy);
        EXPECT_EQ(npcs[i].extra2, n[i].extra2);
    }
    EXPECT_EQ(npcdefs, d);
    EXPECT_EQ(maptiles, t);
    EXPECT_EQ(mappass, p);
}

// A state saved before the map was resized is not used for its tiles;
// parts without a file come from the lumps, or stay, without fallback.
TEST_F(MapState, ResizedOrMissingPartsComeFromTheLumps)
{
    change();
    savemapstate(3, mappart::tiles | mappart::passability, "map");
    writelumps(6, 2);
    allocatestate();
    loadmapstate(3, mappart::tiles | mappart::passability, "map", false);
    EXPECT_EQ(maptiles[0], 6);
    EXPECT_EQ(maptiles[2], 0x0201);   // the lump's first two cells
    EXPECT_EQ(mappass[0], 6);

    allocatestate();
    npcs[5].id = 4;
    loadmapstate(3, mappart::npcs | mappart::tiles, "state", true);
    EXPECT_EQ(npcs[5].id, 4);         // no file, no fallback: as it was
    EXPECT_EQ(maptiles[0], 0);
    loadmapstate(3, mappart::npcs | mappart::tiles, "state", false);
    EXPECT_EQ(npcs[5].id, 0);         // the map's (missing) NPC lump: none
    EXPECT_EQ(maptiles[0], 6);
}

// Remembered NPCs are checked as the map's own are.
TEST_F(MapState, RememberedNpcsOutOfRangeAreRemoved)
{
    npcs[1] = NpcInstance{0, 0, 0, 0, 37, 9, -1, 0, 0};
    npcs[2] = NpcInstance{0, 0, 0, 0, -36, 3, 3, 0, 0};
    savemapstate(3, mappart::npcs, "map");
    loadmapstate(3, mappart::npcs, "map", true);
    EXPECT_EQ(npcs[1].id, 0);
    EXPECT_EQ(npcs[1].facing, 0);
    EXPECT_EQ(npcs[1].walk, 0);
    EXPECT_EQ(npcs[2].id, -36);
    EXPECT_EQ(npcs[2].facing, 3);
}

// Only remembered states go at the end of a game, whatever the case of
// their names; deleting one map's state takes the parts asked for.
TEST_F(MapState, DeletingTakesOnlyRememberedStates)
{
    for (const char* f : {"map3_l.tmp", "map3_t.tmp", "map3_u.tmp", "state5_t.tmp", "MAP1_N.TMP", "lockfile.tmp",
                          "mapping.txt", "dt1.tmp"})
        writefilebytes(file(f), Bytes{1});
    deletemapstate(statename(3, "map"), mappart::tiles);
    EXPECT_FALSE(std::filesystem::exists(file("map3_t.tmp")));
    EXPECT_FALSE(std::filesystem::exists(file("map3_u.tmp")));
    EXPECT_TRUE(std::filesystem::exists(file("map3_l.tmp")));
    clearmapstates();
    std::vector<std::string> left;
    for (auto& e : std::filesystem::directory_iterator(dir.path)) left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"dt1.tmp", "lockfile.tmp", "mapping.txt", "test.p03", "test.t03"}));
}

} // namespace

namespace {

// Entering a map whose header was remembered: the header from the state,
// and the tile animation of the tileset it names, as from the lumps.
TEST_F(MapState, ARememberedHeaderBringsItsTilesetsAnimation)
{
    Bytes tap(160, 0);
    tap[80] = 9;   // tileset 1's first animation word
    tap[81] = 1;
    writefilebytes(dir / "test.tap", tap);
    EXPECT_FALSE(restoremapheader(3, "map"));
    gmap.fill(0);
    gmap[0] = 1;
    gmap[17] = 1;
    savemapstate(3, mappart::header, "map");
    gmap.fill(0);
    ASSERT_TRUE(restoremapheader(3, "map"));
    EXPECT_EQ(gmap[0], 1);
    EXPECT_EQ(gmap[17], 1);
    EXPECT_EQ(tileanimdefs[0], 0x0109);
}

} // namespace
