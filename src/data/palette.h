// Master palettes and 16-colour sprite palettes.
#pragma once

#include "state/gamestate.h"

#include <array>
#include <cstdint>

void loadpalette(std::array<Rgb, 256>& palette, int n);
// Fills slot `slot` (words 8*slot .. 8*slot+7) of a 16-colour palette array.
void loadpal16(int32_t* array, int cap, int slot, int n, int spritetype, int spritenumber);
int defaultpalette(int spritetype, int spritenumber);
// Start-up's provisional 16 colours (entries 1..15).
void provisionalpalette(std::array<Rgb, 256>& palette);
