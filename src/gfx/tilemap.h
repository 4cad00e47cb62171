// The in-memory tile map (element 0 width, 1 height, then the cells as bytes,
// two per word, low byte first, layer after layer), its passability layer and
// map drawing from the tileset in page 3.
#pragma once

#include <cstdint>

void setmapdata(int32_t* tiles, int tilecap, int32_t* pass, int passcap, int top, int bottom);
template <typename T, typename P> void setmapdata(T& tiles, P& pass, int top, int bottom)
{
    setmapdata(tiles.data(), static_cast<int>(tiles.size()), pass.data(), static_cast<int>(pass.size()), top,
               bottom);
}
int readmapblock(int x, int y, int layer);
void setmapblock(int x, int y, int layer, int tile);
int readpassblock(int x, int y);
void setanim(int a1, int a2);
void setoutside(int mode);   // -1 wraps; otherwise the tile shown outside the map
// Draws one layer with the camera's top-left at map pixel (x, y). Selection 0
// draws every tile, 1 only tiles without the overhead bit, 2 only those with it.
void drawmap(int x, int y, int layer, int selection, int page, bool transparent);
// Forgets the tile cache (closegraphics).
void freetilecache();
