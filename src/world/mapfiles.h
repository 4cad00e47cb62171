// The map loaders' file side: each lump read from an explicit path, so the
// loaders can be tried on files of any shape. The numbered loaders of
// world/map.h resolve the path and call these.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// count sign-extended 16-bit words from byte offset on; words past the end of
// the file read 0. found tells whether the file could be opened.
std::vector<int32_t> readlumpwords(const std::string& path, long offset, int count, bool* found = nullptr);
long lumpfilesize(const std::string& path);   // -1 when it cannot be opened

// Tile map from a "t" lump. Returns false when the lump's size is refused
// (maptiles then holds an empty 1 x 1 map).
bool loadtilemapfile(const std::string& path);
// Passability from a "p" lump with the width and height checked first. A
// missing lump reports missingmessage and leaves mappass as it was; a refused
// size reports corruptmessage and leaves an empty pass map of the tile map's shape.
void loadpassmapfile(const std::string& path, const std::string& missingmessage,
                     const std::string& corruptmessage);
void loadnpclocationsfile(const std::string& path);
void loadnpcdefsfile(const std::string& path);
void loaddoorsfile(const std::string& path, int map);
bool loaddoorlinksfile(const std::string& path, struct DoorLinks& links);
std::string mapnamefile(const std::string& path, int map);
bool openfoemapfile(const std::string& path);
