// What the map and sprite-set loaders call in other parts of the player that
// have no header of their own yet. stubs_mapdeps.cpp holds stand-ins until
// those parts are merged; the names and arguments are the drawing code's.
#pragma once

#include <cstdint>

// Tile-map drawing: the outside mode (-1 wrap, else the tile shown outside)
// and the offsets of the two animated tile ranges.
void setoutside(int mode);
void setanim(int a1, int a2);
// Sprite buffers: copy ceil(w * h / 2) bytes from page memory at linear
// offset y * 320 + x into a sprite at element s.
void grabsprite(int32_t* buffer, int cap, int s, int x, int y, int w, int h, int page);
// NPCs: hide and show instances by their tag conditions.
void refreshnpcvisibility();
