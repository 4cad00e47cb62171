// Build steps for the world (DIR/world.json: maps and tile animation) and the
// heroes (DIR/heroes.json). A game without these files gets neither step.
#include "buildsteps.h"
#include "herorecord.h"
#include "mapsource.h"
#include "tiledmap.h"

#include <algorithm>
#include <fstream>
#include <sstream>

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// Binary mode keeps the bytes unchanged on every platform, with no translation of line ends.
std::string readtext(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    if (!in) throw BuildError(p.string() + ": cannot be read");
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

json readjson(const fs::path& p)
{
    try {
        return json::parse(readtext(p));
    } catch (const json::exception& e) {
        throw BuildError(p.string() + ": " + e.what());
    }
}

int wordof(const json& v, const std::string& where)
{
    // The type test comes first, so get<long> is reached only for integers and a text gives this
    // message instead of a json exception.
    if (!v.is_number_integer() || v.get<long>() < -32768 || v.get<long>() > 32767)
        throw BuildError(where + " must be a whole number from -32768 to 32767");
    return v.get<int>();
}

// world.json may add to or override what a map source says.
void applyoverrides(MapSource& m, const json& e, const std::string& where)
{
    // Keys that are present replace what the map source said, absent ones leave it alone, and
    // links are added after the existing ones.
    if (e.contains("number")) m.number = wordof(e["number"], where + "/number");
    if (e.contains("name")) m.name = e["name"].get<std::string>();
    if (e.contains("header"))
        for (auto& [k, v] : e["header"].items()) {
            // A negative result means the key has no header word; it must be caught before it is
            // used as an index.
            int w = mapheaderword(k);
            if (w < 0) throw BuildError(where + "/header: unknown key " + k);
            m.header[w] = wordof(v, where + "/header/" + k);
        }
    if (e.contains("npcdefs"))
        for (const json& d : e["npcdefs"]) {
            // A missing "def" becomes -1 and fails the range check below.
            int n = wordof(d.value("def", json(-1)), where + "/npcdefs/def");
            if (n < 0 || n > 35) throw BuildError(where + "/npcdefs: def 0 to 35");
            for (auto& [k, v] : d.items()) {
                // "def" chooses which definition to change and is not a field of it.
                if (k == "def") continue;
                int w = npcdefword(k);
                if (w < 0) throw BuildError(where + "/npcdefs: unknown key " + k);
                m.npcdefs[n][w] = wordof(v, where + "/npcdefs/" + k);
            }
        }
    if (e.contains("links"))
        for (const json& l : e["links"])
            m.links.push_back(MapLink{wordof(l.value("source", json(0)), where + "/links/source"),
                                      wordof(l.value("dest", json(0)), where + "/links/dest"),
                                      wordof(l.value("map", json(0)), where + "/links/map"),
                                      wordof(l.value("tag1", json(0)), where + "/links/tag1"),
                                      wordof(l.value("tag2", json(0)), where + "/links/tag2")});
}

// The position of a name is the operation code written to the file, so "wait" is 5, and new names
// can only go at the end.
const char* const animops[] = {"end", "up", "down", "right", "left", "wait", "tag"};

void buildtileanim(BuildContext& ctx, const json& list, const std::string& where)
{
    // Indexing the map creates an empty lump if there is none, and otherwise changes the existing
    // one in place.
    Bytes& tap = ctx.out.lumps[ctx.lump("tap")];
    for (const json& t : list) {
        int set = wordof(t.value("tileset", json(0)), where + "/tileset");
        if (set < 0) throw BuildError(where + ": tileset numbers start at 0");
        // Two patterns of 20 words each: first tile, tag, nine operation codes, nine arguments.
        // Unused words stay 0, which is the code of "end".
        std::array<int32_t, 40> rec{};
        const json& patterns = t.value("patterns", json::array());
        if (patterns.size() > 2) throw BuildError(where + ": a tileset has two animation patterns");
        for (size_t p = 0; p < patterns.size(); ++p) {
            std::string pw = where + "/patterns/" + std::to_string(p);
            rec[20 * p] = wordof(patterns[p].value("first", json(0)), pw + "/first");
            rec[20 * p + 1] = wordof(patterns[p].value("tag", json(0)), pw + "/tag");
            const json& ops = patterns[p].value("ops", json::array());
            // A tenth code would land on word 11 of the pattern, where the arguments begin.
            if (ops.size() > 9) throw BuildError(pw + ": at most nine operations");
            for (size_t o = 0; o < ops.size(); ++o) {
                if (!ops[o].is_array() || ops[o].size() != 2 || !ops[o][0].is_string())
                    throw BuildError(pw + "/ops: each is [\"name\", argument]");
                int code = -1;
                for (int c = 0; c < 7; ++c)
                    if (ops[o][0].get<std::string>() == animops[c]) code = c;
                if (code < 0) throw BuildError(pw + "/ops: unknown operation " + ops[o][0].get<std::string>());
                // Operation 2 of pattern 1 puts its code in word 24 and its argument in word 33.
                rec[20 * p + 2 + o] = code;
                rec[20 * p + 11 + o] = wordof(ops[o][1], pw + "/ops");
            }
        }
        size_t base = static_cast<size_t>(set) * 80;
        // Tilesets may come in any order. Set 3 starts at byte 240 and needs 320 bytes; skipped
        // sets are filled with zeros, and a later entry for the same set overwrites the earlier
        // one.
        if (tap.size() < base + 80) tap.resize(base + 80, 0);
        for (int i = 0; i < 40; ++i) {
            tap[base + 2 * i] = static_cast<uint8_t>(rec[i] & 255);
            tap[base + 2 * i + 1] = static_cast<uint8_t>((static_cast<uint32_t>(rec[i]) >> 8) & 255);
        }
    }
}

}  // namespace

// Each map is read, overridden, checked and written before the next one starts, so an error in a
// later map stops the build after earlier ones have been added to ctx.out. The general data is
// adjusted after the loop, when the highest number is known.
void buildworld(BuildContext& ctx)
{
    fs::path file = ctx.srcdir / "world.json";
    if (!fs::exists(file)) return;
    json w = readjson(file);
    std::string where = file.string();
    try {
        const json& maps = w.value("maps", json::array());
        int highest = -1;
        for (size_t i = 0; i < maps.size(); ++i) {
            const json& e = maps[i];
            std::string mw = where + ": maps/" + std::to_string(i);
            MapSource m;
            if (e.contains("source")) {
                fs::path src = ctx.srcdir / e["source"].get<std::string>();
                // The file itself decides the reader: Tiled maps go to readtiledmapfile,
                // everything else is parsed as a text map.
                m = istiledmapfile(src) ? readtiledmapfile(src, ctx.srcdir) : readtextmap(readtext(src), src.string());
            } else {
                throw BuildError(mw + ": needs a source (a .txt map or a Tiled .tmx, .tmj or .json map)");
            }
            // Overrides come before the check, so it sees the final values, and before writing,
            // because they may change the map number.
            applyoverrides(m, e, mw);
            checkmapsource(m, mw);
            writemaplumps(m, ctx.archinym, ctx.out);
            highest = std::max(highest, m.number);
        }
        // General-data word 0 is the highest map number: teleports clamp to it.
        auto gen = ctx.out.lumps.find(ctx.lump("gen"));
        // Word 0 follows a 7-byte header, hence bytes 7 and 8 and a minimum size of 9. The lump
        // must already be in ctx.out; without it this adjustment is skipped.
        if (highest > 0 && gen != ctx.out.lumps.end() && gen->second.size() >= 7 + 2) {
            const int now = static_cast<int16_t>(gen->second[7] | (gen->second[8] << 8));
            // The stored number is only ever raised, so a larger one already there is kept. A
            // highest map of 300 is written as 44, 1.
            if (highest > now) {
                gen->second[7] = static_cast<uint8_t>(highest & 255);
                gen->second[8] = static_cast<uint8_t>((highest >> 8) & 255);
            }
        }
        if (w.contains("tileanim")) buildtileanim(ctx, w["tileanim"], where + ": tileanim");
    } catch (const json::exception& e) {
        throw BuildError(where + ": " + e.what());
    }
}

void buildheroes(BuildContext& ctx)
{
    fs::path file = ctx.srcdir / "heroes.json";
    if (!fs::exists(file)) return;
    try {
        // readjson turns syntax errors into BuildError itself, so the catch below handles type
        // errors from makeherolump.
        ctx.out.add(ctx.lump("dt0"), makeherolump(readjson(file), file.string()));
    } catch (const json::exception& e) {
        throw BuildError(file.string() + ": " + e.what());
    }
}

namespace {
// Nothing in this file calls the two functions; these objects hand them over along with their
// names and numbers.
BuildStep worldstep(40, "world", buildworld);
BuildStep herostep(41, "heroes", buildheroes);
}  // namespace
