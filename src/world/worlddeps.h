// What the world calls in other parts of the player that are declared nowhere
// else yet. Each line names the part that provides it; stubs_worlddeps.cpp
// holds stand-ins until those parts are merged.
#pragma once

#include <cstdint>

// Doors (door test after a step ends, or with a door forced; -1 none forced).
void doortest(int forceddoor);
// Encounters: a fresh countdown, randomrange (100, 60).
int randomcountdown();
// Encounters: the foe map's formation set under a tile (0 none) and a set's
// frequency from the formation-set table.
int foemapset(int tx, int ty);
int formationfrequency(int set);
// Hero joining: fills a roster slot from hero record (heroplusone - 1).
void addhero(int heroplusone, int slot);
// Main loop: no occupied active slot holds a hero that can still fight.
bool partydefeated();
// Audio: plays sound effect n (0-based).
void playsfx(int n);
// Maps: page 3 receives the backdrop gen 58 / gen 50 or the tileset.
void refreshpage3();
// Sprite drawing: copy sprite bytes from page memory into a sprite buffer at
// element s, and draw the sprite at s through palette slot bytes.
void grabsprite(int32_t* buffer, int cap, int s, int x, int y, int w, int h, int page);
void drawsprite(const int32_t* buffer, int cap, int s, const int32_t* palette, int palcap,
                int paloffset, int x, int y, int page, bool transparent);
// Level curves: uses per spell level for a hero of that level.
void recomputelevelmp(int slot, int level);
