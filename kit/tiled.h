// A map as the Tiled editor saves it, read from either of its formats (TMX,
// its XML, or JSON) into one shape, before the kit's map rules turn it into a
// MapSource (tiledmap.cpp). Only what those rules look at is kept.
#pragma once

#include "tiledmap.h"

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

// Custom properties by name. TMX values arrive as text and are turned into
// the JSON value their declared type gives, so both formats compare alike.
using TiledProps = std::map<std::string, nlohmann::json>;

// What a tileset says of one of its tiles; tile objects made from the tile
// take its class and its properties unless they set their own.
struct TiledTile {
    std::string kind;
    TiledProps props;
};

struct TiledTileset {
    std::string label;          // for messages: the name, and the file of an external one
    long firstgid = 1;
    int tilewidth = 0, tileheight = 0;
    bool sheet = false;         // one image cut into tiles (its tile size is the map's grid)
    std::map<long, TiledTile> tiles;    // by tile id, those with a class or properties
};

struct TiledObject {
    long id = 0;
    std::string kind;           // type, or class in the files of Tiled 1.9
    double x = 0, y = 0;
    uint32_t gid = 0;           // a tile object's tile (0: a shape); its y is its bottom edge
    std::string templatefile;   // objects made from a template keep their fields there
    TiledProps props;
};

struct TiledLayer {
    enum class Kind { tiles, objects, image };
    Kind kind = Kind::tiles;
    std::string name;
    int width = 0, height = 0;
    bool haschunks = false;     // data in chunks: an infinite map's layer
    // Tile data either already as numbers (JSON arrays, XML <tile> elements)
    // or as text with its encoding and compression ("csv" or "base64").
    bool hasgids = false;
    std::vector<uint32_t> gids;
    std::string encoding, compression, text;
    std::vector<TiledObject> objects;
};

struct TiledDoc {
    std::string orientation = "orthogonal";
    bool infinite = false;
    int width = 0, height = 0, tilewidth = 0, tileheight = 0;
    TiledProps props;
    std::vector<TiledTileset> tilesets;
    std::vector<TiledLayer> layers;   // group layers flattened, in drawing order
};

// The readers throw BuildError naming `where`. External tilesets are read
// through `load`; `readtiledtileset` tells the two formats apart by content.
TiledDoc readtiledjsondoc(const std::string& text, const std::string& where, const TiledTilesetLoader& load);
TiledDoc readtmxdoc(const std::string& text, const std::string& where, const TiledTilesetLoader& load);
TiledTileset readtiledtileset(const std::string& text, const std::string& where);
TiledTileset readtsjtileset(const std::string& text, const std::string& where);
TiledTileset readtsxtileset(const std::string& text, const std::string& where);
// The external tileset `source` through `load`, with its firstgid; messages
// name where + ": tileset " + source.
TiledTileset loadexternaltileset(const std::string& source, long firstgid, const std::string& where,
                                 const TiledTilesetLoader& load);

// The cells of a layer as gids, decoded from its encoding and compression;
// `cells` is how many the map holds. Throws BuildError naming `where`.
std::vector<uint32_t> decodetiledlayer(const TiledLayer& layer, size_t cells, const std::string& where);

// Group layers nest; deeper than this is refused rather than followed.
constexpr int tiledmaxgroupdepth = 32;
