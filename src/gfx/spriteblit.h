// Row blends shared by tile and sprite drawing: eight pixels at a time in a
// 64-bit word, so that a row of a tile or a sprite costs a few word moves.
#pragma once

#include <cstdint>
#include <cstring>

// Copies the pixels of src that are not colour 0 onto dst (which does not
// overlap src).
inline void blendnonzero(uint8_t* dst, const uint8_t* src, int n)
{
    constexpr uint64_t low7 = 0x7F7F7F7F7F7F7F7FULL, high = 0x8080808080808080ULL;
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t s, d;
        std::memcpy(&s, src + i, 8);
        std::memcpy(&d, dst + i, 8);
        // The top bit of each byte is set where that byte of s is not 0; no
        // carry crosses into the next byte.
        uint64_t nz = (((s & low7) + low7) | s) & high;
        uint64_t m = (nz >> 7) * 0xFF;
        d = (d & ~m) | (s & m);
        std::memcpy(dst + i, &d, 8);
    }
    // The last pixels as the eight that end the row: those already blended
    // come out the same again.
    if (i < n && n >= 8) {
        blendnonzero(dst + n - 8, src + n - 8, 8);
        return;
    }
    for (; i < n; ++i)
        if (src[i]) dst[i] = src[i];
}

// Copies the pixels of img whose mask byte is 0xFF onto dst (mask bytes are
// 0 or 0xFF; dst overlaps neither).
inline void blendmasked(uint8_t* dst, const uint8_t* img, const uint8_t* mask, int n)
{
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t s, d, m;
        std::memcpy(&s, img + i, 8);
        std::memcpy(&d, dst + i, 8);
        std::memcpy(&m, mask + i, 8);
        d = (d & ~m) | (s & m);
        std::memcpy(dst + i, &d, 8);
    }
    if (i < n && n >= 8) {
        blendmasked(dst + n - 8, img + n - 8, mask + n - 8, 8);
        return;
    }
    for (; i < n; ++i)
        if (mask[i]) dst[i] = img[i];
}
