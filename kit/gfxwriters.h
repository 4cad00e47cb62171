// Writers for the game's picture formats: palettes, fonts, sprite sets, page
// images (tilesets and backdrops) and global texts. Each returns the bytes of
// one lump (or one record of it).
#pragma once

#include "lumpset.h"
#include "pngimage.h"

#include "state/gamestate.h"

#include <array>
#include <string>
#include <vector>

// A memory-image file: FD, segment 9999, offset 0, byte length, then the words.
Bytes gfxmemimage(const std::vector<uint16_t>& words);

// palettes.bin: header size 4, record size 768, then 256 x (red, green, blue) each.
Bytes palettesbin(const std::vector<std::array<Rgb, 256>>& palettes);
// archinym.mas: the palette on the 0-63 scale that the player widens as 4v + 3.
Bytes masfile(const std::array<Rgb, 256>& palette);
int sixbitcomponent(int v);

using Palette16 = std::array<uint8_t, 16>;   // master-palette indices
// archinym.pal: new layout (mark 4444, highest number, one 8-word record each)
// or old layout (one memory image of every palette).
Bytes palfile(const std::vector<Palette16>& palettes, bool newlayout);
// defpal<type>.bin: one unsigned word per sprite set.
Bytes defpaltable(const std::vector<int>& numbers);

// archinym.fnt from 2048 column bytes (character c at 8c, bit r = row r).
Bytes fontfile(const std::array<uint8_t, 2048>& columns);
// A 128 x 128 sheet of 16 x 16 glyphs of 8 x 8; a pixel is set when it is
// opaque and brighter than mid-grey.
std::array<uint8_t, 2048> fontfromsheet(const RgbaImage& sheet);

struct SpriteKind {
    const char* name;
    int type, width, height, frames;
};
// hero, smallenemy, mediumenemy, largeenemy, walkabout, weapon, attack (types 0..6).
const std::vector<SpriteKind>& spritekinds();
const SpriteKind* findspritekind(const std::string& name);
// One sprite-set record from 4-bit values of a sheet of frames side by side
// (row-major, frames * w wide, h high): column order, first pixel in the high half.
Bytes spriterecord(const std::vector<uint8_t>& values, int w, int h, int frames);

// One 320 x 200 page image in four-plane order, from row-major pixels.
Bytes pageimage(const std::vector<uint8_t>& pixels);

// archinym.stt: records of 11 bytes, length then up to 10 characters.
Bytes globaltexts(const std::vector<std::string>& texts);

struct BuildContext;
// The build step itself (registered as "graphics"): reads ctx.srcdir/graphics.json.
void buildgraphics(BuildContext& ctx);
