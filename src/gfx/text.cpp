// Text drawing with the 8 x 8 font of 256 characters, straight into a page.
#include "gfx/text.h"

#include "gfx/video.h"
#include "state/gamestate.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {
// The selected font as 2048 column bytes: character c at 8c .. 8c + 7.
std::array<uint8_t, 2048> glyphs{};
// The same font by rows: row r of character c at 8c + r, bit k for column k.
std::array<uint8_t, 2048> glyphrows{};
int fgcolour = 15, bgcolour = 0;

// A row's eight column bits as eight bytes, 0xFF under each set bit, in
// memory order (column 0 first).
const std::array<uint64_t, 256>& spreadbits()
{
    static const std::array<uint64_t, 256> table = [] {
        std::array<uint64_t, 256> t{};
        for (int bits = 0; bits < 256; ++bits) {
            uint8_t b[8];
            for (int k = 0; k < 8; ++k) b[k] = (bits >> k) & 1 ? 0xFF : 0;
            std::memcpy(&t[static_cast<size_t>(bits)], b, 8);
        }
        return t;
    }();
    return table;
}

uint64_t repeated(uint8_t c)
{
    uint8_t b[8];
    std::memset(b, c, 8);
    uint64_t v;
    std::memcpy(&v, b, 8);
    return v;
}
} // namespace

void setfont(const std::array<int32_t, 1025>& font)
{
    for (size_t w = 0; w < 1024; ++w) {
        glyphs[2 * w] = static_cast<uint8_t>(font[w] & 255);
        glyphs[2 * w + 1] = static_cast<uint8_t>((font[w] >> 8) & 255);
    }
    // Each character's 8 x 8 bits turned over (column k's bit r becomes row
    // r's bit k) in one word, by three swaps of ever larger blocks.
    for (size_t c = 0; c < 256; ++c) {
        uint8_t b[8];
        std::memcpy(b, glyphs.data() + 8 * c, 8);
        uint64_t x = 0;
        for (int k = 0; k < 8; ++k) x |= uint64_t{b[k]} << (8 * k);
        uint64_t t = (x ^ (x >> 7)) & 0x00AA00AA00AA00AAULL;
        x ^= t ^ (t << 7);
        t = (x ^ (x >> 14)) & 0x0000CCCC0000CCCCULL;
        x ^= t ^ (t << 14);
        t = (x ^ (x >> 28)) & 0x00000000F0F0F0F0ULL;
        x ^= t ^ (t << 28);
        for (int r = 0; r < 8; ++r) b[r] = static_cast<uint8_t>(x >> (8 * r));
        std::memcpy(glyphrows.data() + 8 * c, b, 8);
    }
}

void textcolor(int fg, int bg)
{
    fgcolour = fg;
    bgcolour = bg;
}

void printstr(const std::string& text, int x, int y, int page)
{
    Page& p = usepage(page);
    if (y < -7 || y > 199 || x >= pagewidth) return;
    // A string starting far to the left is skipped up to its first visible character.
    size_t first = 0;
    int64_t cx = x;
    if (cx < -8) {
        int64_t skip = (-cx) / 8;
        first = static_cast<size_t>(std::min<int64_t>(skip, static_cast<int64_t>(text.size())));
        cx += static_cast<int64_t>(first) * 8;
    }
    int r0 = std::max(0, -y), r1 = std::min(7, 199 - y);
    auto fg = static_cast<uint8_t>(fgcolour), bg = static_cast<uint8_t>(bgcolour);
    bool background = bgcolour > 0;
    const unsigned rowmask = ((2u << r1) - 1) & ~((1u << r0) - 1);   // rows r0..r1
    const std::array<uint64_t, 256>& spread = spreadbits();
    const uint64_t fg8 = repeated(fg), bg8 = repeated(bg);
    for (size_t i = first; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (cx >= 0 && cx + 8 <= pagewidth) {
            // A whole character on the page: each visible row as one word.
            const uint8_t* rows = glyphrows.data() + 8 * c;
            uint8_t* px = p.data() + (y + r0) * pagewidth + cx;
            for (int r = r0; r <= r1; ++r, px += pagewidth) {
                const uint64_t m = spread[rows[r]];
                uint64_t d = bg8;
                if (!background) std::memcpy(&d, px, 8);
                d = (d & ~m) | (fg8 & m);
                std::memcpy(px, &d, 8);
            }
            cx += 8;
            continue;
        }
        const uint8_t* cols = glyphs.data() + 8 * c;
        for (int col = 0; col < 8; ++col, ++cx) {
            if (cx >= pagewidth) return;
            if (cx < 0) continue;
            uint8_t bits = cols[col];
            if (!background) {
                // Only the set bits of the visible rows draw.
                uint8_t* column = p.data() + cx;
                for (unsigned m = bits & rowmask; m; m &= m - 1)
                    column[(int64_t(y) + std::countr_zero(m)) * pagewidth] = fg;
                continue;
            }
            uint8_t* px = p.data() + (y + r0) * pagewidth + cx;
            for (int r = r0; r <= r1; ++r, px += pagewidth) {
                if (bits & (1u << r)) *px = fg;
                else *px = bg;
            }
        }
    }
}

void edgeprint(const std::string& text, int x, int y, int colour, int page)
{
    // Far off the page nothing shows either way; this keeps the outline's
    // offsets from overflowing.
    x = std::clamp(x, -(1 << 30), pagewidth);
    y = std::clamp(y, -16, 200);
    textcolor(uilook[14], 0);
    printstr(text, x, y + 1, page);
    printstr(text, x + 1, y, page);
    printstr(text, x + 2, y + 1, page);
    printstr(text, x + 1, y + 2, page);
    textcolor(colour, 0);
    printstr(text, x + 1, y + 1, page);
}

int centretextx(const std::string& text, int x)
{
    int64_t len = static_cast<int64_t>(text.size());
    int64_t left = std::min<int64_t>(int64_t(x) - 4 * len, 319 - 8 * len);
    // A text wider than the page starts at its left edge.
    return static_cast<int>(std::clamp<int64_t>(left, 0, 319));
}

std::string numtext(int64_t n) { return n >= 0 ? " " + std::to_string(n) : std::to_string(n); }

std::string numtext16(int n) { return numtext(static_cast<int16_t>(static_cast<uint16_t>(n & 0xFFFF))); }

std::string numtextfloat(double v)
{
    if (std::isnan(v)) return " 0";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6g", v);
    std::string s = buf;
    return (v >= 0 || s == "0" || s == "-0") ? " " + (s == "-0" ? std::string("0") : s) : s;
}

std::string padtext(const std::string& text, char pad, int width)
{
    std::string s = text.substr(0, width < 0 ? 0 : static_cast<size_t>(width));
    if (width > 0 && static_cast<int>(s.size()) < width) s.append(static_cast<size_t>(width) - s.size(), pad);
    return s;
}
