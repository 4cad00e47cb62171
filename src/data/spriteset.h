// Sprite sets: the ".pt0" to ".pt6" lumps of 4-bit frames, staged in rows of
// page 2 or 3 and grabbed into sprite buffers for drawing.
#pragma once

#include <cstdint>
#include <string>

// Sprite types, which are also the lump numbers.
namespace spritetype {
constexpr int hero = 0, smallenemy = 1, mediumenemy = 2, largeenemy = 3, walkabout = 4, weapon = 5,
              attack = 6;
}

struct SpriteKind {
    int width, height, frames;
    int framebytes() const { return width * height / 2; }
    int recordbytes() const { return framebytes() * frames; }
    // Elements of a sprite buffer one frame takes: width, height, 4 pixels a word.
    int bufferwords() const { return 2 + (width * height + 3) / 4; }
};

constexpr SpriteKind spritekinds[7] = {
    {32, 40, 8}, {34, 34, 1}, {50, 50, 1}, {80, 80, 1}, {20, 20, 8}, {24, 24, 2}, {50, 50, 3},
};
constexpr int spritekindcount = 7;

// The lump of a sprite type: archinym + ".pt" + type.
std::string spritesetpath(int type);
// The sprite type of an enemy size class (0 small, 1 medium, 2 large);
// another class is logged and read as small.
int enemyspritetype(int sizeclass);

// Stages record set of the type's lump in page (2 or 3) from pixel row on.
// A set beyond the file, a negative set or a bad type leaves the rows as
// they were. Returns false for a refused type, set or page.
bool loadspriteset(int type, int set, int page, int row);
// Grabs frame f of a set staged at row into the sprite buffer at element s.
// Returns the element after the frame (s when nothing could be grabbed).
int grabspriteframe(int32_t* buffer, int cap, int s, int type, int frame, int page, int row);
// Loads a set and grabs frames first .. first + count - 1 one after another
// from element s. Returns the element after the last frame.
int loadspriteframes(int32_t* buffer, int cap, int s, int type, int set, int first, int count, int page,
                     int row);
// Walkabout frame of direction d (0 up .. 3 left) in walking step 0 or 1.
constexpr int walkaboutframe(int direction, int step) { return 2 * (direction & 3) + (step & 1); }
