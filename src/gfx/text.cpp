// Text drawing with the 8 x 8 font of 256 characters, straight into a page.
#include "gfx/text.h"

#include "gfx/video.h"
#include "state/gamestate.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>

namespace {
// The selected font as 2048 column bytes: character c at 8c .. 8c + 7.
std::array<uint8_t, 2048> glyphs{};
int fgcolour = 15, bgcolour = 0;
} // namespace

void setfont(const std::array<int32_t, 1025>& font)
{
    for (size_t w = 0; w < 1024; ++w) {
        glyphs[2 * w] = static_cast<uint8_t>(font[w] & 255);
        glyphs[2 * w + 1] = static_cast<uint8_t>((font[w] >> 8) & 255);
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
    for (size_t i = first; i < text.size(); ++i) {
        const uint8_t* cols = glyphs.data() + 8 * static_cast<unsigned char>(text[i]);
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
