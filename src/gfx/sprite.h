// The sprite buffer: sprites of 4-bit pixels in an integer array used as
// 16-bit words (element s = width, s + 1 = height, then four pixels a word,
// first pixel in bits 12-15, column after column), and their drawing through
// a 16-colour palette array (two master-palette indices per word, low first).
#pragma once

#include <cstdint>

// Copies ceil(w * h / 2) bytes from the page's memory at linear offset
// y * 320 + x into a sprite at element s of the buffer.
void grabsprite(int32_t* buffer, int cap, int s, int x, int y, int w, int h, int page);
// Writes the sprite's data bytes back into the page's memory.
void storesprite(const int32_t* buffer, int cap, int s, int x, int y, int page);
void drawsprite(const int32_t* buffer, int cap, int s, const int32_t* palette, int palcap,
                int paloffset, int x, int y, int page, bool transparent);
void drawspritemirrored(const int32_t* buffer, int cap, int s, const int32_t* palette, int palcap,
                        int paloffset, int x, int y, int page, bool transparent);
// Draws the w x h sprite whose data bytes lie in page srcpage from linear
// offset y0 * 320 + x0: the same as grabsprite into a buffer of its own and
// drawsprite from there, but decoded sprites are remembered, so a walkabout
// frame drawn again with the same bytes and colours is not decoded again.
void drawpagesprite(int srcpage, int x0, int y0, int w, int h, const int32_t* palette, int palcap, int paloffset,
                    int x, int y, int page, bool transparent);

template <typename A> void grabsprite(A& b, int s, int x, int y, int w, int h, int page)
{
    grabsprite(b.data(), static_cast<int>(b.size()), s, x, y, w, h, page);
}
template <typename A> void storesprite(const A& b, int s, int x, int y, int page)
{
    storesprite(b.data(), static_cast<int>(b.size()), s, x, y, page);
}
template <typename A, typename P>
void drawsprite(const A& b, int s, const P& pal, int paloffset, int x, int y, int page, bool transparent)
{
    drawsprite(b.data(), static_cast<int>(b.size()), s, pal.data(), static_cast<int>(pal.size()),
               paloffset, x, y, page, transparent);
}
template <typename A, typename P>
void drawspritemirrored(const A& b, int s, const P& pal, int paloffset, int x, int y, int page, bool transparent)
{
    drawspritemirrored(b.data(), static_cast<int>(b.size()), s, pal.data(), static_cast<int>(pal.size()),
                       paloffset, x, y, page, transparent);
}
