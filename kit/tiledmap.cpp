// Maps made in the Tiled editor (see kit/README.md, "Maps from Tiled"): the
// kit's rules over what either format reader found. Tile layers in order are
// the map's layers; layers named pass/passability and foe/foemap give the
// passability and the foe map; per-tile "pass" properties stand in for a
// passability layer; an object layer holds NPCs and doors.
#include "tiled.h"

#include "buildsteps.h"
#include "state/gamestate.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <sstream>

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

[[noreturn]] void fail(const std::string& where, const std::string& what) { throw BuildError(where + ": " + what); }

// The engine's tiles: 160 of a tileset and the animated ranges above them.
constexpr int tilesize = 20;
constexpr long maxtile = 255;
// Tiled keeps the flips (and the hexagonal rotation) in the top four bits.
constexpr uint32_t gidmask = 0x0FFFFFFFu;

std::string lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

int asint(const json& v, const std::string& where, const std::string& path)
{
    if (v.is_number_integer() && v.get<int64_t>() >= INT32_MIN && v.get<int64_t>() <= INT32_MAX) return v.get<int>();
    if (v.is_number_float() && std::abs(v.get<double>()) < 2147483647.0) return static_cast<int>(v.get<double>());
    if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
    if (v.is_string()) {
        try {
            return std::stoi(v.get<std::string>(), nullptr, 0);
        } catch (const std::exception&) {
        }
    }
    fail(where, path + " is not a number");
}

std::string layerwhere(const std::string& where, const TiledLayer& l) { return where + ": layer " + l.name; }

struct Tilesets {
    std::vector<const TiledTileset*> sorted;   // by firstgid
    std::map<uint32_t, int> passbygid;

    // The tileset a gid belongs to: the one with the highest firstgid not
    // above it (none below the first tileset).
    const TiledTileset* tilesetof(uint32_t gid) const
    {
        const TiledTileset* found = nullptr;
        for (const TiledTileset* t : sorted)
            if (t->firstgid <= static_cast<long>(gid & gidmask)) found = t;
        return found;
    }
    // Cell value of a gid: its index within its tileset; 0 for an empty cell.
    long value(uint32_t gid) const
    {
        gid &= gidmask;
        if (gid == 0) return 0;
        const TiledTileset* t = tilesetof(gid);
        return static_cast<long>(gid) - (t ? t->firstgid : 1);
    }
    const TiledTile* tile(uint32_t gid) const
    {
        const TiledTileset* t = (gid & gidmask) ? tilesetof(gid) : nullptr;
        if (!t) return nullptr;
        auto it = t->tiles.find(static_cast<long>(gid & gidmask) - t->firstgid);
        return it == t->tiles.end() ? nullptr : &it->second;
    }
};

Tilesets tilesetsof(const TiledDoc& doc, const std::string& where)
{
    Tilesets ts;
    for (const TiledTileset& t : doc.tilesets) {
        const std::string tw = where + ": tileset " + t.label;
        if (t.sheet && (t.tilewidth != tilesize || t.tileheight != tilesize))
            fail(tw, "tiles are " + std::to_string(t.tilewidth) + " x " + std::to_string(t.tileheight) +
                         "; this engine's tiles are 20 x 20");
        if (t.firstgid < 1 || t.firstgid > static_cast<long>(gidmask)) fail(tw, "firstgid out of range");
        ts.sorted.push_back(&t);
        for (const auto& [id, info] : t.tiles) {
            auto p = info.props.find("pass");
            if (p == info.props.end()) continue;
            if (id < 0 || id > static_cast<long>(gidmask) - t.firstgid)
                fail(tw, "tile id " + std::to_string(id) + " out of range");
            ts.passbygid[static_cast<uint32_t>(t.firstgid + id)] = asint(p->second, tw, "tile " + std::to_string(id) + " pass") & 255;
        }
    }
    std::stable_sort(ts.sorted.begin(), ts.sorted.end(),
                     [](const TiledTileset* a, const TiledTileset* b) { return a->firstgid < b->firstgid; });
    return ts;
}

// The tile under an object: its position over the tile size. Tile objects
// hang up from their y, shapes hang down from it.
std::pair<int, int> objecttile(const TiledObject& o, int tw, int th)
{
    double x = o.x, y = o.gid ? o.y - 1 : o.y;
    if (!(x >= 0 && y >= 0 && x < 1e7 && y < 1e7)) return {-1, -1};
    return {static_cast<int>(x / tw), static_cast<int>(y / th)};
}

void addobjects(const TiledLayer& l, const TiledDoc& doc, const Tilesets& ts, const std::string& where, MapSource& m)
{
    const std::string lw = layerwhere(where, l);
    for (const TiledObject& o : l.objects) {
        const std::string ow = lw + ": object " + std::to_string(o.id);
        if (!o.templatefile.empty())
            fail(ow, "made from the template " + o.templatefile + ", which is not read; detach it from the template");
        // A tile object is what its tile says unless it says otherwise itself.
        const TiledTile* tile = ts.tile(o.gid);
        const std::string kind = lower(o.kind.empty() && tile ? tile->kind : o.kind);
        TiledProps p = o.props;
        if (tile) p.insert(tile->props.begin(), tile->props.end());
        auto prop = [&](const char* key, int def) { return p.count(key) ? asint(p.at(key), ow, key) : def; };
        auto [tx, ty] = objecttile(o, doc.tilewidth, doc.tileheight);
        if (kind == "npc") {
            MapNpc n;
            n.x = tx;
            n.y = ty;
            n.def = prop("def", 0);
            n.facing = prop("facing", 2);
            n.walk = prop("walk", 0);
            n.hidden = prop("hidden", 0) != 0;
            m.npcs.push_back(n);
        } else if (kind == "door") {
            if (!p.count("id")) fail(ow, "a door object needs an id property");
            m.doors.push_back(MapDoor{prop("id", 0), tx, ty});
        } else {
            fail(ow, "an object of unknown type '" + kind + "' (npc or door)");
        }
    }
}

MapSource tomapsource(const TiledDoc& doc, const std::string& where)
{
    if (doc.orientation != "orthogonal")
        fail(where, "the map is " + doc.orientation + "; this engine draws orthogonal maps only");
    if (doc.infinite) fail(where, "infinite maps are not taken; give the map a fixed size");
    if (doc.tilewidth != tilesize || doc.tileheight != tilesize)
        fail(where, "tiles are " + std::to_string(doc.tilewidth) + " x " + std::to_string(doc.tileheight) +
                        "; this engine's tiles are 20 x 20");
    MapSource m;
    m.header[mapword::layers] = 3;   // both layers shown
    m.width = doc.width;
    m.height = doc.height;
    if (m.width <= 0 || m.height <= 0 || static_cast<long>(m.width) * m.height > 32000)
        fail(where, "map size (width and height above 0, at most 32000 cells)");
    const size_t cells = static_cast<size_t>(m.width) * m.height;
    const Tilesets ts = tilesetsof(doc, where);

    for (const auto& [key, value] : doc.props) {
        if (key == "name") m.name = value.is_string() ? value.get<std::string>() : value.dump();
        else if (key == "number") m.number = asint(value, where, "map property number");
        else if (mapheaderword(key) >= 0) m.header[mapheaderword(key)] = asint(value, where, "map property " + key);
        else fail(where, "unknown map property " + key);
    }

    std::vector<std::vector<uint32_t>> drawn;   // gids of the drawn layers, for per-tile passability
    for (const TiledLayer& l : doc.layers) {
        const std::string lw = layerwhere(where, l);
        if (l.kind == TiledLayer::Kind::image) fail(lw, "image layers are not taken; this engine draws tile layers only");
        if (l.kind == TiledLayer::Kind::objects) {
            addobjects(l, doc, ts, where, m);
            continue;
        }
        if (l.haschunks) fail(lw, "the layer is kept in chunks, as in an infinite map; give the map a fixed size");
        if ((l.width || l.height) && (l.width != m.width || l.height != m.height))
            fail(lw, "the layer is " + std::to_string(l.width) + " x " + std::to_string(l.height) + "; the map is " +
                         std::to_string(m.width) + " x " + std::to_string(m.height));
        const std::string name = lower(l.name);
        const bool extra = name == "pass" || name == "passability" || name == "foe" || name == "foemap";
        if (!extra && drawn.size() == 3)
            fail(lw, "a fourth tile layer; this engine draws three (besides the pass and foe layers)");
        std::vector<uint32_t> gids = decodetiledlayer(l, cells, lw);
        std::vector<uint8_t> g(cells);
        for (size_t c = 0; c < cells; ++c) {
            long v = ts.value(gids[c]);
            if (v > maxtile)
                fail(lw, "cell (" + std::to_string(c % m.width) + ", " + std::to_string(c / m.width) + "): tile " +
                             std::to_string(v) + " is past the 256 tiles (0 to 255) this engine holds");
            g[c] = static_cast<uint8_t>(v);
        }
        if (name == "pass" || name == "passability") m.pass = std::move(g);
        else if (name == "foe" || name == "foemap") m.foe = std::move(g);
        else {
            m.layers.push_back(std::move(g));
            drawn.push_back(std::move(gids));
        }
    }
    if (m.layers.empty()) fail(where, "no tile layer");
    if (m.pass.empty() && !ts.passbygid.empty()) {
        m.pass.assign(cells, 0);
        for (const auto& gids : drawn)
            for (size_t c = 0; c < cells; ++c) {
                auto it = ts.passbygid.find(gids[c] & gidmask);
                if (it != ts.passbygid.end()) m.pass[c] |= static_cast<uint8_t>(it->second);
            }
    }
    checkmapsource(m, where);
    return m;
}

std::string readtext(const fs::path& p, const std::string& where)
{
    std::ifstream in(p, std::ios::binary);
    if (!in) fail(where, "cannot be read");
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

TiledTileset readtiledtileset(const std::string& text, const std::string& where)
{
    size_t at = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
    return at < text.size() && text[at] == '<' ? readtsxtileset(text, where) : readtsjtileset(text, where);
}

TiledTileset loadexternaltileset(const std::string& source, long firstgid, const std::string& where,
                                 const TiledTilesetLoader& load)
{
    const std::string tw = where + ": tileset " + source;
    if (!load) fail(tw, "external tilesets are read only from a map file");
    TiledTileset ts = readtiledtileset(load(source), tw);
    ts.label = source;
    ts.firstgid = firstgid;
    return ts;
}

MapSource readtiledmap(const std::string& text, const std::string& where, TiledFormat format,
                       const TiledTilesetLoader& load)
{
    TiledDoc doc = format == TiledFormat::tmx ? readtmxdoc(text, where, load) : readtiledjsondoc(text, where, load);
    return tomapsource(doc, where);
}

MapSource readtiledmap(const std::string& text, const std::string& where)
{
    return readtiledmap(text, where, TiledFormat::json, {});
}

bool istiledmapfile(const fs::path& file)
{
    const std::string ext = lower(file.extension().string());
    return ext == ".tmx" || ext == ".tmj" || ext == ".json";
}

MapSource readtiledmapfile(const fs::path& file, const fs::path& root)
{
    const std::string where = file.string();
    const fs::path top = fs::weakly_canonical(root);
    auto load = [&](const std::string& source) {
        const std::string tw = where + ": tileset " + source;
        const fs::path rel = source;
        const fs::path path = fs::weakly_canonical(file.parent_path() / rel);
        const auto [r, f] = std::mismatch(top.begin(), top.end(), path.begin(), path.end());
        if (rel.is_absolute() || r != top.end()) fail(tw, "lies outside the game's source directory");
        return readtext(path, tw);
    };
    const TiledFormat format = lower(file.extension().string()) == ".tmx" ? TiledFormat::tmx : TiledFormat::json;
    return readtiledmap(readtext(file, where), where, format, load);
}
