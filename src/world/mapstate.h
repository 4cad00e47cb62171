// Remembered map state: changes made while the party was on a map (NPCs
// moved or hidden, tiles changed by scripts) kept in files of the working
// directory, so they are still there when the party comes back. The files
// last for one game; resetgame deletes them.
//
// A state is named prefix + map number: "map" for the map's own remembered
// state (what preparemap saves and restores), "state" for states scripts
// save explicitly. Parts are flags that may be added:
#pragma once

#include <string>

namespace mappart {
constexpr int header = 1;     // "_map.tmp": the 21 gmap words, 4 bytes each
constexpr int npcs = 2;       // "_l.tmp": the 300 NPC instances, nine 4-byte fields each
constexpr int npcdefs = 4;    // "_n.tmp": the 36 NPC definitions, fifteen 4-byte words each
constexpr int tiles = 8;      // "_t.tmp": memory image of W, H and layer 0; "_u.tmp": layers 1 and 2
constexpr int passability = 16; // "_p.tmp": memory image of the pass map
constexpr int all = 31;
}

// Working directory + "/" + prefix + map number.
std::string statename(int map, const std::string& prefix);
// Writes each part present in flags from the current map's arrays.
void savemapstate(int map, int flags, const std::string& prefix);
// Restores each part present in flags, in the order 1, 2, 4, 8, 16. A part
// whose file is missing (or, for tiles and passability, was saved for a map
// of another size than the map's lump now has) is loaded from the map's
// lumps instead, unless nofallback.
void loadmapstate(int map, int flags, const std::string& prefix, bool nofallback);
// The same with the state's files named base + suffix, where base need not
// name this map (the state slots of scripts); the lumps are map's.
void savemapstateto(const std::string& base, int flags);
void loadmapstatefrom(int map, int flags, const std::string& base, bool nofallback);
// Deletes base + the suffix of each part present in flags.
void deletemapstate(const std::string& base, int flags);
// Deletes every remembered state of the working directory.
void clearmapstates();

// The header of map from its remembered state, with the tileset, tile
// animation and outside mode the restored header names (as entering the map
// from its lumps would load them). False when no state holds a header.
bool restoremapheader(int map, const std::string& prefix);
