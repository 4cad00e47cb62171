// The walking party: its trail, the per-frame party step with walls, NPCs,
// harm tiles and map edges, and the heroes' walkabout drawing.
#pragma once

#include <cstdint>

// Map geometry and passability as the world reads it (out of the map: 0).
int mapwidth();
int mapheight();
int edgemode();               // gmap 5: 0 crop, 1 wrap, 2 outside tile
int passat(int tx, int ty);   // passability byte of a tile
int floordiv20(int32_t v);    // pixel position to tile, rounded down

// A step value is at a step start when it is a non-zero multiple of 20.
inline bool atstepstart(int32_t s) { return s != 0 && s % 20 == 0; }

// Destination tile of a moving position: (position - step clamped to +-20) div 20.
int desttile(int32_t pos, int32_t step);
// Two moving positions head for the same tile (modulo the map size unless cropped).
bool samedest(int32_t ax, int32_t ay, int32_t asx, int32_t asy,
              int32_t bx, int32_t by, int32_t bsx, int32_t bsy);

// Cancels a step that a wall blocks; true when it did.
bool wallcheck(int tx, int ty, int32_t& sx, int32_t& sy, bool riding);
// Wraps (edge mode 1) or clamps a moving position; true when it clamped.
bool wrapposition(int32_t& x, int32_t& y, int32_t& sx, int32_t& sy);
// Moves a position by speed pixels on each axis whose step is not 0; the last
// move of a step is shortened so that the step ends exactly on the tile.
void movebystep(int32_t& x, int32_t& y, int32_t& sx, int32_t& sy, int speed);

// Trail helpers.
void shifttrail();
void trailonleader(int from);          // entries from..15 take entry 0's place
void interpolatetrail();               // after loading a game

// Occupied active slot that comes k-th in slot order, -1 none.
int activeslot(int k);
int activecount();

void partystep();
// Every hero of the active party that can have hit points has none left.
bool partydefeated();
void drawheroes(int page);
void loadherosprites();
