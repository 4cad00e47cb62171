// Maps exported by the Tiled editor as JSON (see kit/README.md, "Maps from
// Tiled"): tile layers, a passability layer or per-tile "pass" properties, a
// foe map layer and an object layer of NPCs and doors.
#include "mapsource.h"

#include "buildsteps.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

[[noreturn]] void fail(const std::string& where, const std::string& what) { throw BuildError(where + ": " + what); }

std::string lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

int asint(const json& v, const std::string& where, const std::string& path)
{
    if (v.is_number_integer()) return v.get<int>();
    if (v.is_number_float()) return static_cast<int>(v.get<double>());
    if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
    if (v.is_string()) {
        try {
            return std::stoi(v.get<std::string>(), nullptr, 0);
        } catch (const std::exception&) {
        }
    }
    fail(where, path + " is not a number");
}

// Tiled keeps custom properties as a list of {name, type, value}.
std::map<std::string, json> properties(const json& j)
{
    std::map<std::string, json> p;
    if (j.contains("properties") && j["properties"].is_array())
        for (const json& e : j["properties"])
            if (e.contains("name") && e.contains("value")) p[e["name"].get<std::string>()] = e["value"];
    return p;
}

struct Tilesets {
    std::vector<int> firstgids;                 // sorted
    std::map<int, int> passbygid;
    // Cell value of a gid: its index within its tileset; 0 for an empty cell.
    int value(uint32_t gid, const std::string& where) const
    {
        gid &= 0x1FFFFFFFu;   // the flip flags have no meaning here
        if (gid == 0) return 0;
        int first = 1;
        for (int f : firstgids)
            if (static_cast<uint32_t>(f) <= gid) first = f;
        long v = static_cast<long>(gid) - first;
        if (v < 0 || v > 255) fail(where, "tile " + std::to_string(v) + " beyond the 256 a map can show");
        return static_cast<int>(v);
    }
};

}  // namespace

MapSource readtiledmap(const std::string& text, const std::string& where)
{
    json j;
    try {
        j = json::parse(text);
    } catch (const json::exception& e) {
        fail(where, std::string("not JSON: ") + e.what());
    }
    if (j.value("infinite", false)) fail(where, "infinite Tiled maps are not supported; give the map a fixed size");
    MapSource m;
    m.header[19] = 3;
    m.width = asint(j.value("width", json(0)), where, "width");
    m.height = asint(j.value("height", json(0)), where, "height");
    int tw = asint(j.value("tilewidth", json(20)), where, "tilewidth");
    int th = asint(j.value("tileheight", json(20)), where, "tileheight");
    if (tw <= 0 || th <= 0) fail(where, "tile size must be above 0");
    if (m.width <= 0 || m.height <= 0 || static_cast<long>(m.width) * m.height > 32000)
        fail(where, "map size (width and height above 0, at most 32000 cells)");
    const size_t cells = static_cast<size_t>(m.width) * m.height;

    Tilesets ts;
    if (j.contains("tilesets"))
        for (const json& t : j["tilesets"]) {
            int first = asint(t.value("firstgid", json(1)), where, "tilesets/firstgid");
            ts.firstgids.push_back(first);
            if (t.contains("tiles"))
                for (const json& tile : t["tiles"]) {
                    auto p = properties(tile);
                    if (p.count("pass"))
                        ts.passbygid[first + asint(tile.value("id", json(0)), where, "tiles/id")] =
                            asint(p["pass"], where, "tiles/properties/pass") & 255;
                }
        }
    std::sort(ts.firstgids.begin(), ts.firstgids.end());

    for (auto& [key, value] : properties(j)) {
        if (key == "name") m.name = value.is_string() ? value.get<std::string>() : value.dump();
        else if (key == "number") m.number = asint(value, where, "properties/number");
        else if (mapheaderword(key) >= 0) m.header[mapheaderword(key)] = asint(value, where, "properties/" + key);
        else fail(where, "unknown map property " + key);
    }

    std::vector<std::vector<uint32_t>> rawlayers;   // gids, for per-tile passability
    for (const json& l : j.value("layers", json::array())) {
        std::string type = l.value("type", "");
        std::string name = lower(l.value("name", ""));
        if (type == "tilelayer") {
            if (!l.contains("data") || !l["data"].is_array())
                fail(where, "layer " + name + ": export layers in CSV format (an array of tiles)");
            const json& d = l["data"];
            if (d.size() != cells) fail(where, "layer " + name + " does not match the map size");
            std::vector<uint8_t> g(cells);
            std::vector<uint32_t> gids(cells);
            for (size_t c = 0; c < cells; ++c) {
                gids[c] = static_cast<uint32_t>(d[c].get<int64_t>() & 0xFFFFFFFF);
                g[c] = static_cast<uint8_t>(ts.value(gids[c], where + " layer " + name));
            }
            if (name == "pass" || name == "passability") m.pass = g;
            else if (name == "foe" || name == "foemap") m.foe = g;
            else {
                if (m.layers.size() == 3) fail(where, "more than three tile layers");
                m.layers.push_back(g);
                rawlayers.push_back(gids);
            }
        } else if (type == "objectgroup") {
            for (const json& o : l.value("objects", json::array())) {
                std::string kind = lower(o.value("type", o.value("class", "")));
                auto p = properties(o);
                double ox = o.value("x", 0.0), oy = o.value("y", 0.0);
                // Tile objects hang up from their y; shapes hang down.
                if (o.contains("gid")) oy -= 1;
                int tx = static_cast<int>(ox / tw), ty = static_cast<int>(oy / th);
                if (ox < 0 || oy < 0) tx = ty = -1;
                if (kind == "npc") {
                    MapNpc n;
                    n.x = tx;
                    n.y = ty;
                    n.def = p.count("def") ? asint(p["def"], where, "npc/def") : 0;
                    n.facing = p.count("facing") ? asint(p["facing"], where, "npc/facing") : 2;
                    n.walk = p.count("walk") ? asint(p["walk"], where, "npc/walk") : 0;
                    n.hidden = p.count("hidden") && asint(p["hidden"], where, "npc/hidden") != 0;
                    m.npcs.push_back(n);
                } else if (kind == "door") {
                    if (!p.count("id")) fail(where, "a door object needs an id property");
                    m.doors.push_back(MapDoor{asint(p["id"], where, "door/id"), tx, ty});
                } else {
                    fail(where, "object of unknown type '" + kind + "' (npc or door)");
                }
            }
        }
    }
    if (m.layers.empty()) fail(where, "no tile layer");
    if (m.pass.empty() && !ts.passbygid.empty()) {
        m.pass.assign(cells, 0);
        for (const auto& gids : rawlayers)
            for (size_t c = 0; c < cells; ++c) {
                auto it = ts.passbygid.find(static_cast<int>(gids[c] & 0x1FFFFFFFu));
                if (it != ts.passbygid.end()) m.pass[c] |= static_cast<uint8_t>(it->second);
            }
    }
    checkmapsource(m, where);
    return m;
}
