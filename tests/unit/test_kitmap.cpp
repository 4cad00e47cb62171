// The kit's map and hero writers: fixed known bytes, text and Tiled sources
// giving the same lumps, refused sources, and the player reading what the
// kit wrote.
#include "buildsteps.h"
#include "herorecord.h"
#include "mapsource.h"
#include "recordwriter.h"

#include "state/gamestate.h"
#include "world/mapfiles.h"

#include "test_maphelpers.h"

#include <gtest/gtest.h>

namespace {

// A legend line gives a character, its tile number and its passability bits. An npc line is
// column, row and definition number, and a door line is door number, column and row.
const char* town = R"(# a tiny town
map 1
name Ash
size 3 2
header music=2 nameframes=40 edge=2 outside=7
tile . 0
tile # 20 15
tile ^ 30 128
layer
.#.
...
layer
^..
..^
npcdef 0 picture=4 speed=3 textbox=2
npc 2 1 0 facing=3
door 5 1 0
link 5 0 2 tag1=-3
)";

// The same town in Tiled's terms. A stored cell is firstgid plus the tile number, so 21 is tile 20
// and 31 is tile 30. The cell 2147483679 is 31 with the top bit, a flip flag, set; the reader must
// drop the flag to arrive at tile 30. Object positions are in pixels and round down to tiles: the
// door at (25, 5) lies in column 1, row 0.
const char* towntiled = R"({
  "width": 3, "height": 2, "tilewidth": 20, "tileheight": 20,
  "properties": [{"name": "name", "type": "string", "value": "Ash"},
                 {"name": "number", "type": "int", "value": 1},
                 {"name": "music", "type": "int", "value": 2},
                 {"name": "nameframes", "type": "int", "value": 40},
                 {"name": "edge", "type": "int", "value": 2},
                 {"name": "outside", "type": "int", "value": 7}],
  "tilesets": [{"firstgid": 1, "tiles": [{"id": 20, "properties": [{"name": "pass", "type": "int", "value": 15}]},
                                         {"id": 30, "properties": [{"name": "pass", "type": "int", "value": 128}]}]}],
  "layers": [
    {"type": "tilelayer", "name": "ground", "width": 3, "height": 2, "data": [1, 21, 1, 1, 1, 1]},
    {"type": "tilelayer", "name": "over", "width": 3, "height": 2, "data": [2147483679, 1, 1, 1, 1, 31]},
    {"type": "objectgroup", "name": "things", "objects": [
      {"type": "npc", "x": 40, "y": 20, "properties": [{"name": "def", "value": 0}, {"name": "facing", "value": 3}]},
      {"type": "door", "x": 25, "y": 5, "properties": [{"name": "id", "value": 5}]}]}
  ]
})";

// The cast to a signed 16-bit value matters for negative fields: the bytes FD FF must read as -3,
// not 65533.
int wordat(const Bytes& b, size_t at) { return static_cast<int16_t>(b[at] | (b[at + 1] << 8)); }

// The archinym given here becomes the base of the lump names, which is why the tests look up
// ash.t01 and the like.
LumpSet written(const MapSource& m)
{
    LumpSet out;
    writemaplumps(m, "ash", out);
    return out;
}

}  // namespace

TEST(KitMap, NumberedLumpNames)
{
    // Below 100 the number is two digits in the extension. From 100 on it takes the place of the
    // base name, and the extension is the bare code letter.
    EXPECT_EQ(kitnumberedlump("ash", 0, "t"), "ash.t00");
    EXPECT_EQ(kitnumberedlump("ash", 5, "p"), "ash.p05");
    EXPECT_EQ(kitnumberedlump("ash", 99, "e"), "ash.e99");
    EXPECT_EQ(kitnumberedlump("ash", 100, "l"), "100.l");
    EXPECT_EQ(kitnumberedlump("ash", 1234, "d"), "1234.d");
}

TEST(KitMap, TextMapFixedBytes)
{
    LumpSet out = written(readtextmap(town, "town.txt"));
    // Two layers are written as three (the player knows one or three).
    const Bytes expecttiles = {0xFD, 0x99, 0x99, 0, 0, 22, 0, 3, 0, 2, 0,
                               0, 20, 0, 0, 0, 0,    // layer 0
                               30, 0, 0, 0, 0, 30,   // layer 1
                               0, 0, 0, 0, 0, 0};    // layer 2
    // The length 22 counts the width and height words, 4 bytes, plus three layers of 6 cells.
    EXPECT_EQ(out.lumps.at("ash.t01"), expecttiles);
    // Passability: each cell ORs the bits of its tiles on every layer.
    const Bytes expectpass = {0xFD, 0x99, 0x99, 0, 0, 10, 0, 3, 0, 2, 0, 128, 15, 0, 0, 0, 128};
    // With one byte a cell the length is 4 + 6 = 10. Cell 0 has 128 from the upper layer's ^ and
    // cell 1 has 15 from the ground's #.
    EXPECT_EQ(out.lumps.at("ash.p01"), expectpass);
    // The lump is stored field by field, not NPC by NPC: a run of 300 words for one field, then a
    // run for the next. The first NPC's column, row, definition and facing are therefore 600 bytes
    // apart.
    const Bytes& l = out.lumps.at("ash.l01");
    ASSERT_EQ(l.size(), 7u + 3000u);
    EXPECT_EQ(l[5], 0xB8);   // 3000 = 0BB8h
    EXPECT_EQ(l[6], 0x0B);
    EXPECT_EQ(wordat(l, 7), 2);
    EXPECT_EQ(wordat(l, 7 + 600), 2);    // stored y = tile row + 1
    EXPECT_EQ(wordat(l, 7 + 1200), 1);   // definition + 1
    EXPECT_EQ(wordat(l, 7 + 1800), 3);
    const Bytes& n = out.lumps.at("ash.n01");
    EXPECT_EQ(wordat(n, 7 + 6), 3) << "the kit writes speed 3; the player reads it as 10";
    // Links are also stored by field, in runs of 200 words. The link's numbers 5, 2 and -3 land at
    // 0, 800 and 1200.
    const Bytes& d = out.lumps.at("ash.d01");
    EXPECT_EQ(wordat(d, 7), 5);
    EXPECT_EQ(wordat(d, 7 + 800), 2);
    EXPECT_EQ(wordat(d, 7 + 1200), -3);
    // A map has a 40-byte record at 40 times its number, so writing map 1 also makes room for map
    // 0.
    const Bytes& hdr = out.lumps.at("ash.map");
    ASSERT_EQ(hdr.size(), 80u);
    EXPECT_EQ(wordat(hdr, 40 + 2), 2);
    EXPECT_EQ(wordat(hdr, 40 + 12), 7);
    EXPECT_EQ(wordat(hdr, 40 + 38), 3);
    // A map has 600 bytes here, so map 1 starts at 600. Within that, fields are runs of 100 words
    // and door 5 is word 5 of each run, at byte 10. The column is 1, and the row is stored plus
    // one, so row 0 is also 1.
    const Bytes& dox = out.lumps.at("ash.dox");
    ASSERT_EQ(dox.size(), 1200u);
    EXPECT_EQ(wordat(dox, 600 + 10), 1);
    EXPECT_EQ(wordat(dox, 600 + 210), 1);
    EXPECT_EQ(wordat(dox, 600 + 410), 1);
    // Names are 80-byte records with a length word and then one word for each character.
    const Bytes& mn = out.lumps.at("ash.mn");
    EXPECT_EQ(Bytes(mn.begin() + 80, mn.begin() + 88), (Bytes{3, 0, 'A', 0, 's', 0, 'h', 0}));
}

TEST(KitMap, TiledExportGivesTheSameLumps)
{
    LumpSet text = written(readtextmap(town, "town.txt"));
    // The object layer gives the NPC's place and facing but no definition fields or links, so the
    // same values as in the text map are filled in by hand: picture 4, speed 3 and text box 2.
    MapSource m = readtiledmap(towntiled, "town.json");
    // Door links and NPC definitions of Tiled maps come from world.json.
    m.npcdefs[0][0] = 4, m.npcdefs[0][3] = 3, m.npcdefs[0][4] = 2;
    m.links.push_back(MapLink{5, 0, 2, -3, 0});
    LumpSet tiled = written(m);
    for (auto& [name, bytes] : text.lumps) EXPECT_EQ(tiled.lumps[name], bytes) << name;
}

TEST(KitMap, RefusedSources)
{
    // The label serves only to identify a failing case in the output; the error text itself is not
    // compared here.
    struct Case {
        const char* what;
        std::string text;
        bool tiled;
    } cases[] = {
        {"unknown keyword", "size 1 1\nlayer\n.\nbogus 1\n", false},
        {"row too short", "size 2 1\ntile . 0\nlayer\n.\n", false},
        {"character not in legend", "size 1 1\nlayer\nx\n", false},
        {"too many cells", "size 200 161\n", false},
        {"no layer", "size 1 1\n", false},
        {"npc facing", "size 1 1\ntile . 0\nlayer\n.\nnpc 0 0 0 facing=4\n", false},
        {"npc outside", "size 1 1\ntile . 0\nlayer\n.\nnpc 1 0 0\n", false},
        {"door number", "size 1 1\ntile . 0\nlayer\n.\ndoor 100 0 0\n", false},
        {"header key", "size 1 1\ntile . 0\nheader sound=1\nlayer\n.\n", false},
        {"compressed layer", R"({"width":1,"height":1,"layers":[{"type":"tilelayer","data":"AAAA"}]})", true},
        {"layer size", R"({"width":2,"height":1,"layers":[{"type":"tilelayer","data":[1]}]})", true},
        {"tile past 255", R"({"width":1,"height":1,"tilesets":[{"firstgid":1}],"layers":[{"type":"tilelayer","data":[300]}]})", true},
        {"not json", "{", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.tiled) EXPECT_THROW(readtiledmap(c.text, "m.json"), BuildError);
        else EXPECT_THROW(readtextmap(c.text, "m.txt"), BuildError);
    }
}

TEST(KitMap, ThePlayerReadsWhatTheKitWrote)
{
    // The loaders fill global arrays, which must be allocated before the first load.
    allocatestate();
    LumpSet out = written(readtextmap(town, "town.txt"));
    // The loaders take a file, so the lump is written out first and the result of that write is
    // handed on.
    auto put = [&](const std::string& name) { return maptest::writefile(name, out.lumps.at(name)); };
    ASSERT_TRUE(loadtilemapfile(put("ash.t01")));
    // Two words of width and height come first, and the cells follow two to a word, low byte
    // first. Cell 1, tile 20, is therefore the high byte of word 2.
    EXPECT_EQ(maptiles[0], 3);
    EXPECT_EQ(maptiles[1], 2);
    EXPECT_EQ(maptiles[2] & 0xFFFF, 20 << 8);
    EXPECT_EQ(maptiles[2 + 3] & 255, 30) << "layer 1 cell 0 is byte 6";
    EXPECT_EQ((maptiles[2 + 5] >> 8) & 255, 30) << "layer 1 cell 5 is byte 11";
    loadpassmapfile(put("ash.p01"), "missing", "corrupt");
    EXPECT_EQ(mappass[2] & 255, 128);
    loadnpclocationsfile(put("ash.l01"));
    // The player turns tiles into pixels and takes off the extra row: column 2 gives 40, and
    // stored row 2 gives (2 - 1) x 20 = 20. The id keeps its plus one.
    EXPECT_EQ(npcs[0].x, 40);
    EXPECT_EQ(npcs[0].y, 20);
    EXPECT_EQ(npcs[0].id, 1);
    loadnpcdefsfile(put("ash.n01"));
    EXPECT_EQ(npcdefs[0][3], 10);
    EXPECT_EQ(mapnamefile(put("ash.mn"), 1), "Ash");
}

TEST(KitHero, RecordFields)
{
    auto hero = nlohmann::json::parse(R"({
        "name": "Mira", "battlepicture": 1, "battlepalette": 2, "walkpicture": 3, "walkpalette": 4,
        "level": -1, "weapon": 6, "stats": {"hp": [40, 900], "extrahits": [0, 3]},
        "spelllists": [{"name": "Tide", "type": 1, "spells": [{"attack": 0, "level": 3}, {"attack": 9}]}],
        "bits": [5], "nameable": true, "tags": [0, 11], "namelength": 8, "hands": [1, 2, 3, 4]})");
    auto r = makeherorecord(hero, "heroes.json");
    // Pairs of word index and expected value. Stats are pairs of words from 23, so the twelfth,
    // extrahits, is at 45. Spells store attack and level plus one, so attack 9 gives 10 and a
    // level left out gives 0. The bits value 5 is copied as a whole word, not as bit number 5,
    // while nameable sets bit 8 of word 241, which is 256.
    std::vector<std::pair<int, int>> want = {
        {0, 4}, {1, 'M'}, {4, 'a'}, {5, 0}, {17, 1}, {18, 2}, {19, 3}, {20, 4}, {21, -1}, {22, 6},
        {23, 40}, {24, 900}, {45, 0}, {46, 3}, {47, 1}, {48, 4}, {49, 10}, {50, 0}, {240, 5}, {241, 256},
        {243, 4}, {244, 'T'}, {254, 0}, {288, 1}, {293, 11}, {296, 8}, {297, 1}, {300, 4},
    };
    for (auto [at, v] : want) EXPECT_EQ(r[at], v) << "word " << at;
    // A hero takes 318 words, or 636 bytes, so the second starts at 636 with its name length and
    // has its first letter at 638.
    Bytes lump = makeherolump(nlohmann::json::parse(R"({"heroes": [{"name": "A"}, {"name": "B"}]})"), "h");
    ASSERT_EQ(lump.size(), 2u * 636u);
    EXPECT_EQ(lump[636], 1);
    EXPECT_EQ(lump[638], 'B');
    // The name has words 1 to 16, so 18 characters do not fit, and 40000 does not fit a signed
    // word. Unknown stats and unknown keys are errors and are not skipped.
    for (const char* bad : {R"({"name": "seventeen letters!"})", R"({"stats": {"luck": [1, 2]}})",
                            R"({"level": 40000})", R"({"colour": 1})"})
        EXPECT_THROW(makeherorecord(nlohmann::json::parse(bad), "h"), BuildError) << bad;
}

TEST(KitMap, DemoTownBuildsAndLoads)
{
    BuildContext ctx;
    ctx.srcdir = std::filesystem::path(VD_SOURCE_DIR) / "games" / "demo";
    ctx.archinym = "demo";
    buildworld(ctx);
    buildheroes(ctx);
    allocatestate();
    // The check inside is an EXPECT because an ASSERT cannot be used in a function that returns a
    // value.
    auto put = [&](const std::string& name) {
        EXPECT_TRUE(ctx.out.has(name)) << name;
        return maptest::writefile(name, ctx.out.lumps[name]);
    };
    ASSERT_TRUE(loadtilemapfile(put("demo.t00")));
    EXPECT_EQ(maptiles[0], 20);
    EXPECT_EQ(maptiles[1], 15);
    loadpassmapfile(put("demo.p00"), "missing", "corrupt");
    // Row 1 under the roof: overhead but walkable; row 3 is the house wall.
    int roof = 1 * 20 + 4, wall = 3 * 20 + 4;
    // Two header words are skipped, then the cell number is halved to find the word, and an odd
    // cell is in the high byte. The roof is cell 24, the low byte of word 14.
    EXPECT_EQ((mappass[2 + roof / 2] >> (8 * (roof % 2))) & 255, 128);
    EXPECT_EQ((mappass[2 + wall / 2] >> (8 * (wall % 2))) & 255, 15);
    // A layer of this 20 x 15 map has 300 cells, so the third layer starts at cell 600.
    int roofonlayer2 = 2 * 300 + roof;
    EXPECT_EQ((maptiles[2 + roofonlayer2 / 2] >> (8 * (roofonlayer2 % 2))) & 255, 9);
    loadnpclocationsfile(put("demo.l00"));
    EXPECT_GT(npcs[0].id, 0);
    EXPECT_EQ(mapnamefile(put("demo.mn"), 0), "Ashford");
    const Bytes& tap = ctx.out.lumps["demo.tap"];
    ASSERT_EQ(tap.size(), 80u);
    EXPECT_EQ(wordat(tap, 0), 112);
    const Bytes& dt0 = ctx.out.lumps["demo.dt0"];
    ASSERT_EQ(dt0.size(), 3 * 636u);   // Mira, Bram and Cato
    EXPECT_EQ(dt0[2], 'M');
}

// General-data word 0 names the highest map, so that teleports can reach it;
// a higher number the manifest gives is kept.
TEST(KitMap, HighestMapNumberGoesToGeneralData)
{
    // A given 0 must be raised to the highest map, and a given 7 must stay.
    for (int given : {0, 7}) {
        BuildContext ctx;
        ctx.srcdir = std::filesystem::path(VD_SOURCE_DIR) / "games" / "demo";
        ctx.archinym = "demo";
        std::vector<int32_t> words = defaultgeneraldata();
        words[0] = given;
        // The general data must be in the output before the maps are built, since that step
        // updates the lump already there.
        ctx.out.add("demo.gen", generaldatalump(words));
        buildworld(ctx);
        const Bytes& gen = ctx.out.lumps["demo.gen"];
        // Word 0 comes right after the seven-byte header, at bytes 7 and 8.
        EXPECT_EQ(gen[7] | (gen[8] << 8), given == 0 ? 2 : 7);   // the demo's fields are map 2
    }
}
