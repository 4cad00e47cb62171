/*
 * Packs palettes, fonts, sprites, page images and short texts into the byte layouts of their
 * lumps. Words go through put16, low byte first, and gfxmemimage puts a 7-byte header before a
 * word list; masfile, fontfile and the old palfile layout end there. Fonts take two steps,
 * fontfromsheet turning pixels into column bytes that fontfile then wraps. The functions share no
 * state apart from the constant sprite table.
 */
#include "gfxwriters.h"

#include "buildsteps.h"

#include <cstdlib>

namespace {
void put16(Bytes& b, uint32_t v)
{
    b.push_back(static_cast<uint8_t>(v & 255));
    b.push_back(static_cast<uint8_t>((v >> 8) & 255));
}
} // namespace

Bytes gfxmemimage(const std::vector<uint16_t>& words)
{
    // The byte length has to fit a signed 16-bit word: 16383 words (32766 bytes) pass, 16384
    // throw.
    if (words.size() * 2 > 32767) throw BuildError("memory image of " + std::to_string(words.size()) + " words is too long");
    Bytes b = {0xFD};
    put16(b, 0x9999);
    put16(b, 0);
    put16(b, static_cast<uint32_t>(words.size() * 2));
    for (uint16_t w : words) put16(b, w);
    return b;
}

Bytes palettesbin(const std::vector<std::array<Rgb, 256>>& palettes)
{
    Bytes b;
    put16(b, 4);
    put16(b, 768);
    for (auto& p : palettes)
        for (auto& c : p) { b.push_back(c.r); b.push_back(c.g); b.push_back(c.b); }
    return b;
}

int sixbitcomponent(int v)
{
    int best = 0, bestd = 1 << 30;
    for (int m = 0; m < 64; ++m) {
        // Level 0 stays 0 instead of widening to 3, so pure black survives. For v = 10 the levels
        // 1, 2 and 3 give 7, 11 and 15, so 2 wins.
        int d = std::abs((m == 0 ? 0 : 4 * m + 3) - v);
        // The strict comparison gives a tie to the lower level: 9 lies 2 away from both 7 and 11
        // and becomes 1.
        if (d < bestd) { bestd = d; best = m; }
    }
    return best;
}

Bytes masfile(const std::array<Rgb, 256>& palette)
{
    std::vector<uint16_t> w;
    for (auto& c : palette) {
        w.push_back(static_cast<uint16_t>(sixbitcomponent(c.r)));
        w.push_back(static_cast<uint16_t>(sixbitcomponent(c.g)));
        w.push_back(static_cast<uint16_t>(sixbitcomponent(c.b)));
    }
    return gfxmemimage(w);
}

Bytes palfile(const std::vector<Palette16>& palettes, bool newlayout)
{
    std::vector<uint16_t> w;
    for (auto& p : palettes)
        for (int k = 0; k < 8; ++k) w.push_back(static_cast<uint16_t>(p[2 * k] | p[2 * k + 1] << 8));
    if (!newlayout) return gfxmemimage(w);
    Bytes b;
    put16(b, 4444);
    put16(b, static_cast<uint32_t>(palettes.size()) - 1);
    // Zeros fill the header up to 8 words, the size of one record, so palette n starts at byte 16
    // * (n + 1).
    for (int i = 2; i < 8; ++i) put16(b, 0);
    for (uint16_t v : w) put16(b, v);
    return b;
}

Bytes defpaltable(const std::vector<int>& numbers)
{
    Bytes b;
    for (int n : numbers) put16(b, static_cast<uint32_t>(n));
    return b;
}

Bytes fontfile(const std::array<uint8_t, 2048>& columns)
{
    std::vector<uint16_t> w(1024);
    for (size_t i = 0; i < 1024; ++i) w[i] = static_cast<uint16_t>(columns[2 * i] | columns[2 * i + 1] << 8);
    return gfxmemimage(w);
}

std::array<uint8_t, 2048> fontfromsheet(const RgbaImage& sheet)
{
    // The pixel arithmetic below uses a fixed row length of 128 and would read the wrong pixels in
    // a sheet of another size.
    if (sheet.width != 128 || sheet.height != 128)
        throw BuildError("font sheet must be 128 x 128 pixels (16 x 16 glyphs of 8 x 8), not " +
                         std::to_string(sheet.width) + " x " + std::to_string(sheet.height));
    std::array<uint8_t, 2048> f{};
    for (int c = 0; c < 256; ++c)
        for (int col = 0; col < 8; ++col)
            for (int row = 0; row < 8; ++row) {
                // Glyph 65 is in column 1 and row 4 of the sheet, so its top left pixel is (8,
                // 32).
                int x = (c % 16) * 8 + col, y = (c / 16) * 8 + row;
                const uint8_t* p = sheet.rgba.data() + 4 * (static_cast<size_t>(y) * 128 + x);
                if (p[3] >= 128 && p[0] + p[1] + p[2] > 3 * 127) f[static_cast<size_t>(c) * 8 + col] |= uint8_t(1u << row);
            }
    return f;
}

const std::vector<SpriteKind>& spritekinds()
{
    // Each entry's position equals its type number. The list is built once and never changed, so
    // pointers from findspritekind stay valid.
    static const std::vector<SpriteKind> k = {
        {"hero", 0, 32, 40, 8},       {"smallenemy", 1, 34, 34, 1}, {"mediumenemy", 2, 50, 50, 1},
        {"largeenemy", 3, 80, 80, 1}, {"walkabout", 4, 20, 20, 8},  {"weapon", 5, 24, 24, 2},
        {"attack", 6, 50, 50, 3}};
    return k;
}

const SpriteKind* findspritekind(const std::string& name)
{
    for (auto& k : spritekinds())
        if (name == k.name) return &k;
    return nullptr;
}

Bytes spriterecord(const std::vector<uint8_t>& values, int w, int h, int frames)
{
    Bytes b;
    int sheetw = w * frames;
    for (int f = 0; f < frames; ++f) {
        std::vector<uint8_t> px;
        // Walks down each column of frame f. With 8 frames 20 wide, frame 2, column 3, row 1 is
        // value 160 + 40 + 3 = 203.
        for (int col = 0; col < w; ++col)
            for (int row = 0; row < h; ++row) px.push_back(values[static_cast<size_t>(row) * sheetw + f * w + col] & 15);
        // An odd pixel count leaves the last low half 0, so the next frame starts on a whole byte.
        for (size_t i = 0; i < px.size(); i += 2)
            b.push_back(static_cast<uint8_t>(px[i] << 4 | (i + 1 < px.size() ? px[i + 1] : 0)));
    }
    return b;
}

Bytes pageimage(const std::vector<uint8_t>& pixels)
{
    Bytes b(64000);
    // Plane k / 16000 holds every fourth pixel, starting at the plane's own number: byte 16001 is
    // pixel 1 * 4 + 1 = 5. The input must hold 64000 pixels.
    for (size_t k = 0; k < 64000; ++k) b[k] = pixels[(k % 16000) * 4 + k / 16000];
    return b;
}

Bytes globaltexts(const std::vector<std::string>& texts)
{
    Bytes b;
    for (auto& t : texts) {
        size_t n = std::min<size_t>(t.size(), 10);
        b.push_back(static_cast<uint8_t>(n));
        for (size_t i = 0; i < 10; ++i) b.push_back(i < n ? static_cast<uint8_t>(t[i]) : 0);
    }
    // The player reads the length of a string beyond the end of the file as 0,
    // so the string just past the last record would be empty instead of the
    // player's own word ("Exp" after 33 texts). One length byte that runs past
    // the end makes it the default, as every later one is.
    if (!b.empty()) b.push_back(255);
    return b;
}
