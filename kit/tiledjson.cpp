// Tiled's JSON format: maps (.tmj, .json) and tilesets (.tsj), read into the
// shape both formats share (tiled.h).
#include "tiled.h"

#include "buildsteps.h"

#include <climits>

using nlohmann::json;

namespace {

[[noreturn]] void fail(const std::string& where, const std::string& what) { throw BuildError(where + ": " + what); }

int intof(const json& j, const char* key, int def, const std::string& where)
{
    if (!j.contains(key)) return def;
    const json& v = j[key];
    if (!v.is_number_integer() || v.get<int64_t>() < INT_MIN || v.get<int64_t>() > INT_MAX)
        fail(where, std::string(key) + " is not a whole number");
    return v.get<int>();
}

long longof(const json& j, const char* key, long def, const std::string& where)
{
    if (!j.contains(key)) return def;
    const json& v = j[key];
    if (!v.is_number_integer()) fail(where, std::string(key) + " is not a whole number");
    return static_cast<long>(v.get<int64_t>());
}

std::string textof(const json& j, const char* key)
{
    return j.contains(key) && j[key].is_string() ? j[key].get<std::string>() : std::string();
}

// A list of {name, type, value}; files of old Tiled versions hold an object
// of name: value instead.
TiledProps propsof(const json& j)
{
    TiledProps p;
    if (!j.contains("properties")) return p;
    const json& list = j["properties"];
    if (list.is_array()) {
        for (const json& e : list)
            if (e.is_object() && e.contains("name") && e["name"].is_string() && e.contains("value"))
                p[e["name"].get<std::string>()] = e["value"];
    } else if (list.is_object()) {
        for (auto& [k, v] : list.items()) p[k] = v;
    }
    return p;
}

TiledTileset tilesetof(const json& t, const std::string& where)
{
    TiledTileset ts;
    ts.label = textof(t, "name");
    ts.tilewidth = intof(t, "tilewidth", 0, where);
    ts.tileheight = intof(t, "tileheight", 0, where);
    ts.sheet = t.contains("image");
    if (t.contains("tiles")) {
        if (!t["tiles"].is_array()) fail(where, "tiles is not a list (saved by a Tiled older than 1.2)");
        for (const json& tile : t["tiles"]) {
            TiledTile info{textof(tile, "type"), propsof(tile)};
            if (info.kind.empty()) info.kind = textof(tile, "class");
            if (!info.kind.empty() || !info.props.empty()) ts.tiles[longof(tile, "id", 0, where)] = std::move(info);
        }
    }
    return ts;
}

TiledObject objectof(const json& o, const std::string& where)
{
    TiledObject ob;
    ob.id = longof(o, "id", 0, where);
    ob.kind = textof(o, "type");
    if (ob.kind.empty()) ob.kind = textof(o, "class");
    if (o.contains("x") && !o["x"].is_number()) fail(where, "object x is not a number");
    if (o.contains("y") && !o["y"].is_number()) fail(where, "object y is not a number");
    ob.x = o.value("x", 0.0);
    ob.y = o.value("y", 0.0);
    if (o.contains("gid")) {
        const json& g = o["gid"];
        if (!g.is_number_integer() || g.get<int64_t>() < 0 || g.get<int64_t>() > UINT32_MAX)
            fail(where, "object gid is not a tile number");
        ob.gid = static_cast<uint32_t>(g.get<int64_t>());
    }
    ob.templatefile = textof(o, "template");
    ob.props = propsof(o);
    return ob;
}

TiledLayer layerof(const json& l, const std::string& where)
{
    TiledLayer layer;
    layer.name = textof(l, "name");
    const std::string lw = where + ": layer " + layer.name;
    layer.width = intof(l, "width", 0, lw);
    layer.height = intof(l, "height", 0, lw);
    const std::string type = textof(l, "type");
    if (type == "objectgroup") {
        layer.kind = TiledLayer::Kind::objects;
        if (l.contains("objects"))
            for (const json& o : l["objects"]) layer.objects.push_back(objectof(o, lw));
    } else if (type == "imagelayer") {
        layer.kind = TiledLayer::Kind::image;
    } else if (type == "tilelayer") {
        layer.haschunks = l.contains("chunks");
        layer.encoding = l.contains("encoding") ? textof(l, "encoding") : "csv";
        layer.compression = textof(l, "compression");
        if (l.contains("data") && l["data"].is_array()) {
            layer.hasgids = true;
            for (const json& g : l["data"]) {
                if (!g.is_number_integer() || g.get<int64_t>() < 0 || g.get<int64_t>() > UINT32_MAX)
                    fail(lw, "a cell is not a tile number");
                layer.gids.push_back(static_cast<uint32_t>(g.get<int64_t>()));
            }
        } else if (l.contains("data") && l["data"].is_string()) {
            layer.text = l["data"].get<std::string>();
        } else if (!layer.haschunks) {
            fail(lw, "the layer has no data");
        }
    } else {
        fail(lw, "layer type '" + type + "' is not known");
    }
    return layer;
}

void addlayers(const json& list, const std::string& where, int depth, std::vector<TiledLayer>& out)
{
    if (!list.is_array()) fail(where, "layers is not a list");
    if (depth > tiledmaxgroupdepth) fail(where, "group layers nest too deeply");
    for (const json& l : list) {
        if (!l.is_object()) fail(where, "a layer is not an object");
        if (textof(l, "type") == "group") {
            if (l.contains("layers")) addlayers(l["layers"], where, depth + 1, out);
            continue;
        }
        try {
            out.push_back(layerof(l, where));
        } catch (const json::exception& e) {
            fail(where + ": layer " + textof(l, "name"), e.what());
        }
    }
}

json parsed(const std::string& text, const std::string& where)
{
    try {
        return json::parse(text);
    } catch (const json::exception& e) {
        fail(where, std::string("not JSON: ") + e.what());
    }
}

}  // namespace

TiledTileset readtsjtileset(const std::string& text, const std::string& where)
{
    json t = parsed(text, where);
    try {
        if (!t.is_object()) fail(where, "not a tileset");
        return tilesetof(t, where);
    } catch (const json::exception& e) {
        fail(where, e.what());
    }
}

TiledDoc readtiledjsondoc(const std::string& text, const std::string& where, const TiledTilesetLoader& load)
{
    json j = parsed(text, where);
    try {
        if (!j.is_object()) fail(where, "not a Tiled map");
        TiledDoc doc;
        doc.orientation = j.contains("orientation") ? textof(j, "orientation") : "orthogonal";
        doc.infinite = j.value("infinite", false);
        doc.width = intof(j, "width", 0, where);
        doc.height = intof(j, "height", 0, where);
        doc.tilewidth = intof(j, "tilewidth", 20, where);
        doc.tileheight = intof(j, "tileheight", 20, where);
        doc.props = propsof(j);
        if (j.contains("tilesets")) {
            if (!j["tilesets"].is_array()) fail(where, "tilesets is not a list");
            for (const json& t : j["tilesets"]) {
                long first = longof(t, "firstgid", 1, where + ": tilesets");
                if (t.contains("source")) {
                    doc.tilesets.push_back(loadexternaltileset(t["source"].get<std::string>(), first, where, load));
                } else {
                    TiledTileset ts = tilesetof(t, where + ": tileset " + textof(t, "name"));
                    ts.firstgid = first;
                    doc.tilesets.push_back(std::move(ts));
                }
            }
        }
        if (j.contains("layers")) addlayers(j["layers"], where, 0, doc.layers);
        return doc;
    } catch (const json::exception& e) {
        fail(where, e.what());
    }
}
