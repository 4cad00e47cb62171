// The current map's data: header, tile layers, passability, foe map, NPC
// placements and definitions, doors, door links, the map name and the tile
// animation. Loading replaces the per-map arrays of state/gamestate.h and the
// tables below; the walkabout reads them in place.
#pragma once

#include <array>
#include <cstdint>
#include <string>

// Largest map: three layers of 32000 cells fill maptiles (2 + 48000 words).
constexpr int maxmapcells = 32000;
constexpr int maxdoors = 100;
constexpr int doorlinkcount = 200;

// Door table of the current map: x tile at 0..99, y tile + 1 at 100..199,
// the existence bitset from element 200 (door i is bit i).
extern std::array<int32_t, 207> doors;
inline int doorx(int i) { return (i >= 0 && i < maxdoors) ? doors[i] : 0; }
inline int doory1(int i) { return (i >= 0 && i < maxdoors) ? doors[100 + i] : 0; }
bool doorexists(int i);

// Door links of a map as stored: five arrays of 200 words.
struct DoorLinks {
    std::array<int32_t, doorlinkcount> source{}, dest{}, destmap{}, tag1{}, tag2{};
};

// Loading (map numbers are 0-based).
void loadmapheader(int map);
void refreshpage3();
void loadtilemap(int map);
void loadpassmap(int map);
void loadnpclocations(int map);
void loadnpcdefs(int map);
void loaddoors(int map);
// Reads the "d" lump of map into links; false (links all 0) when it is missing.
bool loaddoorlinks(int map, DoorLinks& links);
std::string mapname(int map);
// Flag values 1 header, 2 NPC placements, 4 NPC definitions, 8 tiles, 16 passability.
void reloadmap(int map, int flags);

// The foe map of the current map stays open while the map is current.
bool openfoemap(int map);
void closefoemap();
// Formation set under tile (tx, ty): 0 none, also outside the file.
int foemapset(int tx, int ty);

// Shape checks used by the loaders (and by remembered map state): a width and
// height the arrays can hold.
bool validmapsize(int w, int h);
int mapwidth();
int mapheight();
