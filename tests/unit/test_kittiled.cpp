// Maps saved by the Tiled editor: one town in every layer format, as TMX and
// as JSON, must give exactly the lumps of the same town written as a text
// map; what the engine cannot show is refused with the file, the layer and
// the reason.
#include "build.h"
#include "buildsteps.h"
#include "gamefixture.h"
#include "tiledmap.h"

#include <gtest/gtest.h>

#include <fstream>

namespace fs = std::filesystem;

namespace {

// The path comes from a definition set at compile time, so the tests do not depend on the
// directory they are started from.
const fs::path fixtures = fs::path(VD_FIXTURES_DIR) / "tiled";

// The fixtures' town, written by hand: tile numbers are indices within each
// tileset with the flips dropped, passability the bits of each cell's tiles
// (terrain 7 and 30, deco 2, which shows as tile 2 like terrain's own 2).
const char* towntext = R"(map 2
name Ashford
size 6 4
header music=3 edge=1
tile . 0
tile a 1
tile b 2
tile # 7
tile ^ 30
tile e 40
pass . 0
pass # 15
pass ^ 128
pass h 64
foe . 0
foe 1 1
layer
######
#.aa.#
#abba#
##..##
layer
......
.^..b.
....e.
......
passmap
######
#^..h#
#....#
##..##
foemap
......
.1111.
.1111.
......
npc 2 2 1 facing=3
npc 4 1 0 walk=1 hidden
door 3 2 3
)";

// Both sides of a comparison must use the same archinym, because it is part of the lump names.
LumpSet lumpsof(const MapSource& m)
{
    LumpSet out;
    writemaplumps(m, "town", out);
    return out;
}

// Opening the stream truncates an existing file, which lets a test replace world.json between two
// builds.
void writetext(const fs::path& p, const std::string& s)
{
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << s;
}

// Returns the refusal's message for comparison. A text that is taken gives "(accepted)", which
// matches no expected message and so shows up as a failure. The text is passed without a map file,
// so the last argument is left empty and external tilesets cannot be looked up; one of the cases
// relies on this.
std::string refusal(const std::string& text, TiledFormat format, const std::string& where)
{
    try {
        readtiledmap(text, where, format, {});
    } catch (const BuildError& e) {
        return e.what();
    }
    return "(accepted)";
}

}  // namespace

// The formats differ in container, cell encoding and compression but hold the same town, so one
// expected result serves them all. A difference in a single format points at its decoding, and a
// difference in all of them at the shared conversion or the text map.
TEST(KitTiled, EveryFormatTiledSavesGivesTheLumpsOfTheTextMap)
{
    const LumpSet want = lumpsof(readtextmap(towntext, "town.txt"));
    for (const char* name : {"town-csv.tmx", "town-xml.tmx", "town-base64.tmx", "town-zlib.tmx", "town-gzip.tmx",
                             "town-zstd.tmx", "town-csv.tmj", "town-base64.tmj", "town-zlib.tmj", "town-gzip.json",
                             "town-zstd.tmj"}) {
        SCOPED_TRACE(name);
        // The second argument is the directory that tilesets may be read from, here the one
        // holding the maps.
        const LumpSet got = lumpsof(readtiledmapfile(fixtures / name, fixtures));
        // Equal counts catch a lump that the Tiled side writes in addition, which the loop below
        // would not see because it goes through the expected names. It is an ASSERT so that the
        // loop does not run on sets that already differ in size.
        ASSERT_EQ(got.lumps.size(), want.lumps.size());
        for (const auto& [lump, bytes] : want.lumps) EXPECT_EQ(got.lumps.at(lump), bytes) << lump;
    }
}

TEST(KitTiled, BuildTakesTmxAndJsonSourcesWithTheirTilesets)
{
    TempDir tmp;
    const fs::path src = tmp / "src";
    fs::create_directories(src / "maps");
    // The whole directory is copied, not just the two maps, because the maps refer to their
    // tilesets by relative path.
    fs::copy(fixtures, src / "maps", fs::copy_options::recursive);
    writetext(src / "game.json", R"({"archinym": "town", "title": "Town"})");
    // The same town goes in twice, once as TMX with zstd and once as JSON with gzip, under the
    // numbers 0 and 1. The two sets of lumps can then be compared with each other without any
    // expected bytes.
    writetext(src / "world.json", R"({"maps": [{"source": "maps/town-zstd.tmx", "number": 0},
                                              {"source": "maps/town-gzip.json", "number": 1}]})");
    BuildContext ctx = loadbuildcontext(src);
    runbuildsteps(ctx);
    for (const char* code : {"t", "p", "e", "l", "d"}) {
        SCOPED_TRACE(code);
        // The ASSERT comes before the lookup of map 0, so a missing lump is reported as a failed
        // check and not as an exception from at().
        ASSERT_TRUE(ctx.out.has(kitnumberedlump("town", 0, code)));
        EXPECT_EQ(ctx.out.lumps.at(kitnumberedlump("town", 0, code)), ctx.out.lumps.at(kitnumberedlump("town", 1, code)));
    }

    // A map someone sent may name any path as its tileset; only files inside
    // the game's source directory are read.
    writetext(src / "maps/away.tmx", R"(<map width="1" height="1" tilewidth="20" tileheight="20">
      <tileset firstgid="1" source="../../outside.tsx"/>
      <layer name="ground" width="1" height="1"><data encoding="csv">1</data></layer></map>)");
    // From src/maps, two steps up lead to the temporary directory itself, so this file is exactly
    // the one the map names. It has to exist: otherwise the refusal could come from a missing file
    // and would not show that the location is checked.
    writetext(tmp / "outside.tsx", R"(<tileset name="x" tilewidth="20" tileheight="20"/>)");
    writetext(src / "world.json", R"({"maps": [{"source": "maps/away.tmx"}]})");
    // A second context is loaded because world.json has changed and the first one already holds
    // the output of the earlier build.
    BuildContext away = loadbuildcontext(src);
    try {
        runbuildsteps(away);
        // Reached only if the build finishes without throwing, which would otherwise let the test
        // pass unnoticed.
        ADD_FAILURE() << "a tileset outside the source directory was read";
    } catch (const BuildError& e) {
        // The message must have the path as the map spells it, not a resolved one, so that a user
        // can find it in the map.
        EXPECT_NE(std::string(e.what()).find("away.tmx: tileset ../../outside.tsx: lies outside the game's source directory"),
                  std::string::npos)
            << e.what();
    }
}

TEST(KitTiled, RefusalsNameTheFileTheLayerAndTheReason)
{
    // A 2 x 1 map with one layer "ground" around the given data, as TMX and as JSON.
    const std::string head = R"(orientation="orthogonal" width="2" height="1" tilewidth="20" tileheight="20")";
    // The data argument is the whole data element. Extra elements go after the layer, and map
    // attributes, if given, replace the default ones entirely, so such a case has to repeat the
    // sizes it still needs.
    auto tmx = [&](const std::string& data, const std::string& more = "", const std::string& mapattrs = "") {
        return "<map " + (mapattrs.empty() ? head : mapattrs) +
               "><tileset firstgid=\"1\" name=\"t\" tilewidth=\"20\" tileheight=\"20\"/>" +
               "<layer name=\"ground\" width=\"2\" height=\"1\">" + data + "</layer>" + more + "</map>";
    };
    // The pieces are joined as plain text. Map keys must therefore end in a comma, extra layers
    // must begin with one, and the layer piece may close its own object and open another, as the
    // case with the layer named wide does.
    auto json = [](const std::string& mapkeys, const std::string& layer, const std::string& more = "") {
        return R"({"width": 2, "height": 1, "tilewidth": 20, "tileheight": 20, )" + mapkeys +
               R"( "tilesets": [{"firstgid": 1, "name": "t"}], "layers": [{"type": "tilelayer", "name": "ground", "width": 2, "height": 1, )" +
               layer + "}" + more + "]}";
    };
    // This and the next constant hold the two valid cells of a 2 x 1 map, for cases whose error
    // lies elsewhere.
    const std::string csv = "<data encoding=\"csv\">1,2</data>";
    const std::string cells = R"("data": [1, 2])";
    // Cell values count from firstgid 1, so 301 is reported as tile 300, and 257 as tile 256, the
    // first past the limit. In the case with five tile layers the one named pass does not count as
    // drawn: ground, b and c are the three allowed, and d is the fourth. A cell takes four bytes
    // once unpacked, so the 2 x 1 map expects eight.
    struct Case {
        TiledFormat format;
        std::string text, want;
    } cases[] = {
        {TiledFormat::tmx, tmx(csv, "", R"(width="2" height="1" tilewidth="16" tileheight="20")"), "m.tmx: tiles are 16 x 20; this engine's tiles are 20 x 20"},
        {TiledFormat::json,
         R"({"width": 1, "height": 1, "tilewidth": 16, "tileheight": 16, "layers": [{"type": "tilelayer", "name": "g", "data": [1]}]})",
         "m.json: tiles are 16 x 16; this engine's tiles are 20 x 20"},
        {TiledFormat::json,
         R"({"width": 1, "height": 1, "tilesets": [{"firstgid": 1, "name": "small", "image": "s.png", "tilewidth": 16, "tileheight": 16}],
             "layers": [{"type": "tilelayer", "name": "g", "data": [1]}]})",
         "m.json: tileset small: tiles are 16 x 16; this engine's tiles are 20 x 20"},
        {TiledFormat::tmx, tmx("<data encoding=\"csv\">1,301</data>"),
         "m.tmx: layer ground: cell (1, 0): tile 300 is past the 256 tiles"},
        {TiledFormat::json, json("", R"("data": [257, 1])"), "m.json: layer ground: cell (0, 0): tile 256 is past the 256 tiles"},
        {TiledFormat::json, json(R"("infinite": true,)", cells), "m.json: infinite maps are not taken"},
        {TiledFormat::tmx, tmx(csv, "", head + " infinite=\"1\""), "m.tmx: infinite maps are not taken"},
        {TiledFormat::tmx, tmx("<data encoding=\"csv\"><chunk x=\"0\" y=\"0\" width=\"2\" height=\"1\">1,2</chunk></data>"),
         "m.tmx: layer ground: the layer is kept in chunks"},
        {TiledFormat::tmx, tmx(csv, "", R"(orientation="isometric" width="2" height="1" tilewidth="20" tileheight="20")"),
         "m.tmx: the map is isometric; this engine draws orthogonal maps only"},
        {TiledFormat::json, json(R"("orientation": "hexagonal",)", cells), "m.json: the map is hexagonal"},
        {TiledFormat::json,
         json("", cells,
              R"(, {"type": "tilelayer", "name": "b", "data": [1, 1]}, {"type": "tilelayer", "name": "pass", "data": [1, 1]},
                 {"type": "tilelayer", "name": "c", "data": [1, 1]}, {"type": "tilelayer", "name": "d", "data": [1, 1]})"),
         "m.json: layer d: a fourth tile layer; this engine draws three"},
        {TiledFormat::tmx, tmx("<data encoding=\"hex\">0102</data>"), "m.tmx: layer ground: encoding 'hex' is not taken"},
        {TiledFormat::json, json("", R"("encoding": "base64", "compression": "lzma", "data": "AQAAAAIAAAA=")"),
         "m.json: layer ground: compression 'lzma' is not taken"},
        {TiledFormat::tmx, tmx("<data encoding=\"csv\" compression=\"zlib\">1,2</data>"),
         "m.tmx: layer ground: compression 'zlib' is not taken with CSV data"},
        {TiledFormat::tmx, tmx("<data encoding=\"base64\">AQAA*AIAAAA=</data>"), "m.tmx: layer ground: the layer data is not base64"},
        {TiledFormat::tmx, tmx("<data encoding=\"base64\" compression=\"zlib\">AAAAAAAA</data>"),
         "m.tmx: layer ground: the zlib data is corrupt"},
        {TiledFormat::json, json("", R"("encoding": "base64", "compression": "zlib", "data": "eJxjZGBgAAAA")"),
         "m.json: layer ground: the zlib data is cut short"},
        {TiledFormat::json, json("", R"("encoding": "base64", "compression": "zstd", "data": "AQAAAAIAAAA=")"),
         "m.json: layer ground: the zstd data is corrupt"},
        // Twelve bytes unpacked where the map holds eight: no more than the map is ever unpacked.
        {TiledFormat::json, json("", R"("encoding": "base64", "compression": "zlib", "data": "eJxjYEAAAAAMAAE=")"),
         "m.json: layer ground: the layer data holds more cells than the map"},
        {TiledFormat::tmx, tmx("<data encoding=\"csv\">1</data>"), "m.tmx: layer ground: the layer data holds 1 cell; the map has 2 cells"},
        {TiledFormat::tmx, tmx("<data><tile gid=\"1\"/><tile/><tile/></data>"), "m.tmx: layer ground: the layer data holds 3 cells"},
        {TiledFormat::json, json("", R"("data": [1, 2]}, {"type": "tilelayer", "name": "wide", "width": 3, "height": 1, "data": [1, 2, 3])"),
         "m.json: layer wide: the layer is 3 x 1; the map is 2 x 1"},
        {TiledFormat::tmx, tmx(csv, "<imagelayer name=\"sky\"><image source=\"sky.png\"/></imagelayer>"),
         "m.tmx: layer sky: image layers are not taken"},
        {TiledFormat::tmx, tmx(csv, "<objectgroup name=\"things\"><object id=\"4\" template=\"guard.tx\" x=\"0\" y=\"0\"/></objectgroup>"),
         "m.tmx: layer things: object 4: made from the template guard.tx"},
        {TiledFormat::json, json("", cells, R"(, {"type": "objectgroup", "name": "things", "objects": [{"id": 9, "type": "chest", "x": 0, "y": 0}]})"),
         "m.json: layer things: object 9: an object of unknown type 'chest'"},
        {TiledFormat::tmx, tmx(csv, "<objectgroup name=\"things\"><object id=\"2\" type=\"door\" x=\"0\" y=\"0\"/></objectgroup>"),
         "m.tmx: layer things: object 2: a door object needs an id property"},
        {TiledFormat::tmx, "<map width=\"1\" height=\"1\"><tileset firstgid=\"1\" source=\"t.tsx\"/></map>",
         "m.tmx: tileset t.tsx: external tilesets are read only from a map file"},
        {TiledFormat::tmx, tmx(csv, "", R"(width="two" height="1")"), "m.tmx: <map width=\"two\"> is not a whole number"},
        {TiledFormat::tmx, "<map width=\"1\"", "m.tmx: not XML"},
        {TiledFormat::tmx, "<tileset/>", "m.tmx: not a TMX map"},
    };
    for (const Case& c : cases) {
        // The whole source text is the trace, since the cases have no names of their own.
        SCOPED_TRACE(c.text);
        // The file name passed in must match the format, as the expected messages begin with it.
        const std::string got = refusal(c.text, c.format, c.format == TiledFormat::tmx ? "m.tmx" : "m.json");
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. The message may go on after the expected part, but it must open with the file name
        // and then the layer or object concerned.
        EXPECT_EQ(got.rfind(c.want, 0), 0u) << got;
    }
}
