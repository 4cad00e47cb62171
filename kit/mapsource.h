// A map as the kit holds it between reading a source (plain text or a map
// saved by Tiled) and writing the player's lumps.
#pragma once

#include "lumpset.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct MapNpc {
    int x = 0, y = 0;       // tile
    int def = 0;            // definition, 0-based; stored as def + 1
    bool hidden = false;    // stored negative
    int facing = 2, walk = 0;
};

struct MapDoor {
    int id = 0, x = 0, y = 0;   // door number 0..99, tile
};

struct MapLink {
    int source = 0, dest = 0, destmap = 0, tag1 = 0, tag2 = 0;
};

struct MapSource {
    int number = 0;
    std::string name;
    std::array<int32_t, 20> header{};
    int width = 0, height = 0;
    std::vector<std::vector<uint8_t>> layers;   // 1 to 3, width * height each
    std::vector<uint8_t> pass, foe;             // width * height (empty: all 0)
    std::array<std::array<int32_t, 15>, 36> npcdefs{};
    std::vector<MapNpc> npcs;                   // at most 300
    std::vector<MapDoor> doors;                 // at most 100
    std::vector<MapLink> links;                 // at most 200
};

// Header words by name, as the sources write them.
int mapheaderword(const std::string& key);          // -1 unknown
int npcdefword(const std::string& key);             // -1 unknown
extern const char* const mapheaderkeys[20];
extern const char* const npcdefkeys[15];

// Lump name of numbered lump n with code c as stored in the archive: below
// 100 archinym + "." + c + two digits, else n + "." + c.
std::string kitnumberedlump(const std::string& archinym, int n, const std::string& code);

// Checks the map (sizes, ranges); throws BuildError naming `where`.
void checkmapsource(const MapSource& m, const std::string& where);
// Adds the map's numbered lumps and its records of ".map", ".dox" and ".mn"
// (which grow to hold record m.number).
void writemaplumps(const MapSource& m, const std::string& archinym, LumpSet& out);

// The build steps: DIR/world.json (maps, tile animation) and DIR/heroes.json.
struct BuildContext;
void buildworld(BuildContext& ctx);
void buildheroes(BuildContext& ctx);

// Sources.
MapSource readtextmap(const std::string& text, const std::string& where);
// A Tiled JSON map with embedded tilesets; tiledmap.h reads every form Tiled saves.
MapSource readtiledmap(const std::string& json, const std::string& where);
