// Tiled's own XML format: maps (.tmx) and tilesets (.tsx), read with pugixml
// into the shape both formats share (tiled.h). Attribute values are checked
// as numbers where they must be; a value that is not one is refused.
#include "tiled.h"

#include "buildsteps.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <pugixml.hpp>

using nlohmann::json;

namespace {

// Turns TMX and TSX text into the TiledDoc and TiledTileset structures. readtmxdoc and
// readtsxtileset parse the text into a pugixml tree, check its root element and hand nodes to
// helpers that each fill one structure. The nodes are only handles into the tree, so the document
// object stays alive in those two functions until everything has been copied out. A `where` string
// travels down with the nodes and grows on the way, so that a BuildError can name the tileset,
// layer or property it came from. Encoded tile data is passed on as text, not decoded here.
[[noreturn]] void fail(const std::string& where, const std::string& what) { throw BuildError(where + ": " + what); }

// The whole string must be the number: from_chars skips no leading blanks and takes no plus sign,
// and p == end refuses anything left over, so "12" passes while " 12", "12px" and "" fail. A value
// too large for T fails as well, through ec.
template <typename T>
bool parsewhole(const char* s, T& out)
{
    const char* end = s + std::char_traits<char>::length(s);
    auto [p, ec] = std::from_chars(s, end, out);
    return ec == std::errc() && p == end && p != s;
}

// The type of `def` picks T and with it the accepted range. Only an absent attribute gives the
// default; one that is present but empty is an error.
template <typename T>
T number(const pugi::xml_node& n, const char* attr, T def, const std::string& where)
{
    pugi::xml_attribute a = n.attribute(attr);
    if (!a) return def;
    T v{};
    if (!parsewhole(a.value(), v))
        fail(where, std::string("<") + n.name() + " " + attr + "=\"" + a.value() + "\"> is not a whole number");
    return v;
}

double decimal(const pugi::xml_node& n, const char* attr, const std::string& where)
{
    pugi::xml_attribute a = n.attribute(attr);
    if (!a) return 0;
    char* end = nullptr;
    double v = std::strtod(a.value(), &end);
    // Three separate refusals: no digits at all, text after the number ("12.5px"), and values
    // strtod accepts but no coordinate can use, such as "nan" or the infinity that "1e999"
    // overflows to.
    if (end == a.value() || *end != 0 || !std::isfinite(v))
        fail(where, std::string("<") + n.name() + " " + attr + "=\"" + a.value() + "\"> is not a number");
    return v;
}

// Values become what their declared type says; a string may be written as
// the element's text when it spans lines.
TiledProps propsof(const pugi::xml_node& n, const std::string& where)
{
    TiledProps p;
    // An element without <properties> gives a null node whose children are an empty range, so the
    // result is simply empty. When a name occurs twice, the later value replaces the earlier.
    for (pugi::xml_node e : n.child("properties").children("property")) {
        std::string name = e.attribute("name").value();
        std::string type = e.attribute("type").value();
        const char* value = e.attribute("value") ? e.attribute("value").value() : e.child_value();
        if (type == "int" || type == "object") {
            long v = 0;
            if (!parsewhole(value, v)) fail(where, "property " + name + " is not a whole number");
            p[name] = v;
        } else if (type == "float") {
            p[name] = decimal(e, "value", where + ": property " + name);
        } else if (type == "bool") {
            p[name] = std::string(value) == "true";
        } else {
            // Every other type, and a property with no type, keeps its text unchanged.
            p[name] = std::string(value);
        }
    }
    return p;
}

// Leaves firstgid alone, because that number belongs to the map and not to the tileset; readtmxdoc
// sets it for embedded tilesets.
TiledTileset tilesetof(const pugi::xml_node& t, const std::string& where)
{
    TiledTileset ts;
    ts.label = t.attribute("name").value();
    ts.tilewidth = number(t, "tilewidth", 0, where);
    ts.tileheight = number(t, "tileheight", 0, where);
    // child() looks at direct children only, so this is true for one image shared by the tileset
    // and false when each <tile> carries its own.
    ts.sheet = static_cast<bool>(t.child("image"));
    for (pugi::xml_node tile : t.children("tile")) {
        TiledTile info{tile.attribute("type").value(), propsof(tile, where)};
        // Tiled has used both attribute names for the same thing; "type" wins when it is not
        // empty.
        if (info.kind.empty()) info.kind = tile.attribute("class").value();
        // Tiles with neither a kind nor properties get no entry, so a lookup has to cope with a
        // missing id. The key is the id inside this tileset, not the map-wide gid.
        if (!info.kind.empty() || !info.props.empty()) ts.tiles[number(tile, "id", 0L, where)] = std::move(info);
    }
    return ts;
}

TiledLayer tilelayerof(const pugi::xml_node& l, const std::string& where)
{
    TiledLayer layer;
    layer.name = l.attribute("name").value();
    layer.width = number(l, "width", 0, where);
    layer.height = number(l, "height", 0, where);
    pugi::xml_node data = l.child("data");
    if (!data) fail(where, "the layer has no data");
    layer.haschunks = static_cast<bool>(data.child("chunk"));
    layer.encoding = data.attribute("encoding").value();
    layer.compression = data.attribute("compression").value();
    if (layer.encoding.empty()) {
        // No encoding: one <tile gid="..."/> per cell, an empty cell without gid.
        layer.hasgids = true;
        for (pugi::xml_node tile : data.children("tile")) layer.gids.push_back(number(tile, "gid", uint32_t{0}, where));
    } else {
        // Kept exactly as written, including the line breaks and blanks around the data; encoding
        // and compression tell the reader of the layer how to unpack it.
        layer.text = data.child_value();
    }
    return layer;
}

TiledLayer objectlayerof(const pugi::xml_node& l, const std::string& where)
{
    TiledLayer layer;
    layer.kind = TiledLayer::Kind::objects;
    layer.name = l.attribute("name").value();
    for (pugi::xml_node o : l.children("object")) {
        TiledObject ob;
        ob.id = number(o, "id", 0L, where);
        ob.kind = o.attribute("type").value();
        if (ob.kind.empty()) ob.kind = o.attribute("class").value();
        ob.x = decimal(o, "x", where);
        ob.y = decimal(o, "y", where);
        // Unsigned 32 bits because Tiled keeps flip flags in the top bits: tile 1 flipped
        // horizontally is 2147483649, which a signed int would refuse. 0 means the object shows no
        // tile.
        ob.gid = number(o, "gid", uint32_t{0}, where);
        ob.templatefile = o.attribute("template").value();
        ob.props = propsof(o, where);
        layer.objects.push_back(std::move(ob));
    }
    return layer;
}

// Flattens the layer tree in document order: layer A, a group holding B and C, then layer D come
// out as A, B, C, D. Groups leave no trace in the result, and elements of other names are passed
// over.
void addlayers(const pugi::xml_node& parent, const std::string& where, int depth, std::vector<TiledLayer>& out)
{
    // The map itself is depth 0, so exactly tiledmaxgroupdepth nested groups are accepted. The
    // limit keeps the recursion, and so the stack, bounded whatever the file holds.
    if (depth > tiledmaxgroupdepth) fail(where, "group layers nest too deeply");
    for (pugi::xml_node n : parent.children()) {
        const std::string kind = n.name();
        const std::string lw = where + ": layer " + n.attribute("name").value();
        if (kind == "layer") out.push_back(tilelayerof(n, lw));
        else if (kind == "objectgroup") out.push_back(objectlayerof(n, lw));
        else if (kind == "group") addlayers(n, where, depth + 1, out);
        else if (kind == "imagelayer") {
            TiledLayer image;
            image.kind = TiledLayer::Kind::image;
            image.name = n.attribute("name").value();
            out.push_back(image);
        }
    }
}

void parse(pugi::xml_document& doc, const std::string& text, const std::string& where)
{
    pugi::xml_parse_result r = doc.load_buffer(text.data(), text.size());
    if (!r) fail(where, std::string("not XML: ") + r.description() + " at byte " + std::to_string(r.offset));
}

}  // namespace

TiledTileset readtsxtileset(const std::string& text, const std::string& where)
{
    pugi::xml_document doc;
    parse(doc, text, where);
    pugi::xml_node t = doc.child("tileset");
    if (!t) fail(where, "not a tileset (no <tileset> element)");
    return tilesetof(t, where);
}

TiledDoc readtmxdoc(const std::string& text, const std::string& where, const TiledTilesetLoader& load)
{
    pugi::xml_document xml;
    parse(xml, text, where);
    pugi::xml_node m = xml.child("map");
    if (!m) fail(where, "not a TMX map (no <map> element)");
    TiledDoc doc;
    // Tested first so that a map without the attribute keeps TiledDoc's own default instead of an
    // empty string.
    if (m.attribute("orientation")) doc.orientation = m.attribute("orientation").value();
    doc.infinite = number(m, "infinite", 0, where) != 0;
    doc.width = number(m, "width", 0, where);
    doc.height = number(m, "height", 0, where);
    doc.tilewidth = number(m, "tilewidth", 20, where);
    doc.tileheight = number(m, "tileheight", 20, where);
    doc.props = propsof(m, where);
    for (pugi::xml_node t : m.children("tileset")) {
        // Read from the map's element in both cases, since an external tileset file cannot know
        // where its tiles start in this map.
        long first = number(t, "firstgid", 1L, where);
        if (t.attribute("source")) {
            doc.tilesets.push_back(loadexternaltileset(t.attribute("source").value(), first, where, load));
        } else {
            TiledTileset ts = tilesetof(t, where + ": tileset " + t.attribute("name").value());
            ts.firstgid = first;
            doc.tilesets.push_back(std::move(ts));
        }
    }
    addlayers(m, where, 0, doc.layers);
    return doc;
}
