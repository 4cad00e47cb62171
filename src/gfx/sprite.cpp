// Sprite bytes between pages and sprite buffers, and sprite drawing.
#include "gfx/sprite.h"

#include "gfx/spriteblit.h"
#include "gfx/video.h"
#include "util/debuglog.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace {
// Data bytes of a w x h sprite, or -1 when the size cannot be a sprite.
int64_t spritebytes(int64_t w, int64_t h)
{
    if (w < 0 || h < 0 || w > 32767 || h > 32767) return -1;
    return (w * h + 1) / 2;
}

struct Decoded {
    int w = 0, h = 0;
    std::vector<uint8_t> image, mask;   // row-major, mask 0xFF = drawn, 0 = not
};

// Decodes the sprite at s into a row-major image and mask; false (with one
// log line) when the buffer does not hold a whole sprite there.
bool decodesprite(const int32_t* buffer, int cap, int s, const int32_t* palette, int palcap,
                  int paloffset, bool transparent, bool mirrored, Decoded& d)
{
    if (s < 0 || int64_t(s) + 2 > cap) {
        debuglog("drawsprite: sprite " + std::to_string(s) + " lies outside its buffer");
        return false;
    }
    int w = buffer[s], h = buffer[s + 1];
    int64_t bytes = spritebytes(w, h);
    if (bytes < 0 || int64_t(s) + 2 + (bytes + 1) / 2 > cap) {
        debuglog("drawsprite: sprite " + std::to_string(s) + " of " + std::to_string(w) + " x " +
                 std::to_string(h) + " does not fit its buffer");
        return false;
    }
    d.w = w;
    d.h = h;
    size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);
    d.image.assign(n, 0);
    d.mask.assign(n, 0);
    // The palette array seen as bytes, two per word, low byte first.
    std::array<uint8_t, 16> colour{};
    bool badpalette = false;
    for (int v = 0; v < 16; ++v) {
        int64_t b = int64_t(paloffset) + v;
        if (b < 0 || b / 2 >= palcap) { badpalette = true; continue; }
        colour[v] = static_cast<uint8_t>((palette[b / 2] >> ((b & 1) * 8)) & 255);
    }
    if (badpalette)
        debuglog("drawsprite: palette offset " + std::to_string(paloffset) + " lies outside its array");
    const int32_t* data = buffer + s + 2;
    size_t p = 0;
    for (int col = 0; col < w; ++col) {
        int dx = mirrored ? w - 1 - col : col;
        for (int row = 0; row < h; ++row, ++p) {
            int v = (data[p / 4] >> (12 - 4 * (p % 4))) & 15;
            size_t at = static_cast<size_t>(row) * w + dx;
            if (v == 0 && transparent) continue;
            d.image[at] = colour[v];
            d.mask[at] = 0xFF;
        }
    }
    return true;
}

void blit(const Decoded& d, int x, int y, int page)
{
    Page& pg = usepage(page);
    const ClipRect& c = cliprect();
    int64_t x0 = std::max<int64_t>(x, c.left), x1 = std::min<int64_t>(int64_t(x) + d.w - 1, c.right);
    int64_t y0 = std::max<int64_t>(y, c.top), y1 = std::min<int64_t>(int64_t(y) + d.h - 1, c.bottom);
    if (x0 > x1 || y0 > y1) return;
    // Inside the clip rectangle every offset fits an int.
    const int n = static_cast<int>(x1 - x0 + 1), rows = static_cast<int>(y1 - y0 + 1);
    const uint8_t* img = d.image.data() + (y0 - y) * d.w + (x0 - x);
    const uint8_t* mask = d.mask.data() + (img - d.image.data());
    uint8_t* dst = pg.data() + y0 * pagewidth + x0;
    for (int r = 0; r < rows; ++r, img += d.w, mask += d.w, dst += pagewidth) blendmasked(dst, img, mask, n);
}

// Decoded sprites remembered by what they were decoded from: the sprite's
// data (its size and its raw words or page bytes), the sixteen colours and
// the drawing mode. A hit is checked against all of that, so a sprite whose
// buffer, page bytes or palette changed is decoded afresh, and what is drawn
// is always what decoding the current data would draw.
constexpr int64_t cachedbytes = 2048;   // sprites up to 4096 pixels: walkabouts, battlers and attacks
constexpr size_t cacheslots = 256;

struct CachedSprite {
    bool used = false;
    bool frompage = false, transparent = false, mirrored = false;
    int w = 0, h = 0;
    std::array<uint8_t, 16> colour{};
    std::vector<uint8_t> raw;   // words of a buffer sprite, bytes of a page sprite
    size_t rawsize = 0;
    Decoded d;
};

std::vector<CachedSprite>& spritecache()
{
    static std::vector<CachedSprite> slots(cacheslots);
    return slots;
}

// The sixteen colours of a palette slot; false when part of it lies outside the array.
bool readcolours(const int32_t* palette, int palcap, int paloffset, std::array<uint8_t, 16>& colour)
{
    // The bytes paloffset .. paloffset + 15, in the words from paloffset / 2.
    if (paloffset < 0 || (int64_t(paloffset) + 15) / 2 >= palcap) return false;
    const uint8_t odd = paloffset & 1;
    const int32_t* w = palette + paloffset / 2;
    for (int v = 0; v < 16; ++v) {
        const int b = v + odd;
        colour[static_cast<size_t>(v)] = static_cast<uint8_t>((w[b / 2] >> ((b & 1) * 8)) & 255);
    }
    return true;
}

// The cached decoding of a sprite, filled by decode on a miss; nullptr when
// decode fails.
template <typename Decode>
const Decoded* cached(size_t hash, bool frompage, int w, int h, const uint8_t* raw, size_t rawsize,
                      const std::array<uint8_t, 16>& colour, bool transparent, bool mirrored, Decode&& decode)
{
    CachedSprite& e = spritecache()[hash % cacheslots];
    if (e.used && e.frompage == frompage && e.w == w && e.h == h && e.transparent == transparent &&
        e.mirrored == mirrored && e.rawsize == rawsize && e.colour == colour &&
        (rawsize == 0 || std::memcmp(e.raw.data(), raw, rawsize) == 0))
        return &e.d;
    e.used = false;
    if (!decode(e.d)) return nullptr;
    e.used = true;
    e.frompage = frompage;
    e.w = w;
    e.h = h;
    e.transparent = transparent;
    e.mirrored = mirrored;
    e.colour = colour;
    e.rawsize = rawsize;
    e.raw.assign(raw, raw + rawsize);
    return &e.d;
}

size_t mixhash(int64_t a, int64_t b, int64_t c)
{
    uint64_t v = static_cast<uint64_t>(a) * 0x9E3779B97F4A7C15ULL ^ static_cast<uint64_t>(b) * 0xC2B2AE3D27D4EB4FULL ^
                 static_cast<uint64_t>(c) * 0x165667B19E3779F9ULL;
    return static_cast<size_t>(v ^ (v >> 29));
}

void draw(const int32_t* buffer, int cap, int s, const int32_t* palette, int palcap, int paloffset,
          int x, int y, int page, bool transparent, bool mirrored)
{
    static Decoded d;   // reused, so a frame of sprites allocates nothing
    std::array<uint8_t, 16> colour{};
    if (s >= 0 && int64_t(s) + 2 <= cap && readcolours(palette, palcap, paloffset, colour)) {
        int w = buffer[s], h = buffer[s + 1];
        int64_t bytes = spritebytes(w, h);
        int64_t words = (bytes + 1) / 2;
        if (bytes >= 0 && bytes <= cachedbytes && int64_t(s) + 2 + words <= cap) {
            const auto* raw = reinterpret_cast<const uint8_t*>(buffer + s + 2);
            const Decoded* c = cached(mixhash(reinterpret_cast<intptr_t>(buffer), s, int64_t(paloffset) * 4 + transparent * 2 + mirrored), false, w, h, raw,
                                      static_cast<size_t>(words) * sizeof(int32_t), colour, transparent, mirrored,
                                      [&](Decoded& out) {
                                          return decodesprite(buffer, cap, s, palette, palcap, paloffset,
                                                              transparent, mirrored, out);
                                      });
            if (c) {
                blit(*c, x, y, page);
                return;
            }
        }
    }
    if (decodesprite(buffer, cap, s, palette, palcap, paloffset, transparent, mirrored, d))
        blit(d, x, y, page);
    else
        usepage(page);
}
} // namespace

void grabsprite(int32_t* buffer, int cap, int s, int x, int y, int w, int h, int page)
{
    Page& pg = usepage(page);
    int64_t bytes = spritebytes(w, h);
    if (s < 0 || int64_t(s) + 2 > cap || bytes < 0) {
        debuglog("grabsprite: no room for sprite " + std::to_string(s) + " of " + std::to_string(w) + " x " +
                 std::to_string(h));
        return;
    }
    buffer[s] = w;
    buffer[s + 1] = h;
    int64_t start = int64_t(y) * pagewidth + x;
    bool cut = false;
    for (int64_t k = 0; k < bytes; k += 2) {
        int64_t e = s + 2 + k / 2;
        if (e >= cap) { cut = true; break; }
        auto at = [&](int64_t o) -> uint32_t {
            if (o < 0 || o >= pagebytes) { cut = true; return 0; }
            return pg[static_cast<size_t>(o)];
        };
        uint32_t hi = at(start + k), lo = k + 1 < bytes ? at(start + k + 1) : 0;
        buffer[e] = static_cast<int16_t>(static_cast<uint16_t>((hi << 8) | lo));
    }
    if (cut) debuglog("grabsprite: sprite " + std::to_string(s) + " cut at the end of its page or buffer");
}

void storesprite(const int32_t* buffer, int cap, int s, int x, int y, int page)
{
    Page& pg = usepage(page);
    if (s < 0 || int64_t(s) + 2 > cap) {
        debuglog("storesprite: sprite " + std::to_string(s) + " lies outside its buffer");
        return;
    }
    int64_t bytes = spritebytes(buffer[s], buffer[s + 1]);
    if (bytes < 0) return;
    int64_t start = int64_t(y) * pagewidth + x;
    for (int64_t k = 0; k < bytes; ++k) {
        int64_t e = s + 2 + k / 2, o = start + k;
        if (e >= cap || o >= pagebytes) break;
        if (o < 0) continue;
        int word = buffer[e] & 0xFFFF;
        pg[static_cast<size_t>(o)] = static_cast<uint8_t>((k & 1) ? word & 255 : word >> 8);
    }
}

void drawsprite(const int32_t* buffer, int cap, int s, const int32_t* palette, int palcap, int paloffset,
                int x, int y, int page, bool transparent)
{
    draw(buffer, cap, s, palette, palcap, paloffset, x, y, page, transparent, false);
}

void drawspritemirrored(const int32_t* buffer, int cap, int s, const int32_t* palette, int palcap,
                        int paloffset, int x, int y, int page, bool transparent)
{
    draw(buffer, cap, s, palette, palcap, paloffset, x, y, page, transparent, true);
}

void drawpagesprite(int srcpage, int x0, int y0, int w, int h, const int32_t* palette, int palcap, int paloffset,
                    int x, int y, int page, bool transparent)
{
    int64_t bytes = spritebytes(w, h);
    int64_t start = int64_t(y0) * pagewidth + x0;
    std::array<uint8_t, 16> colour{};
    if (srcpage >= 0 && srcpage < 4 && bytes >= 0 && bytes <= cachedbytes && start >= 0 &&
        start + bytes <= pagebytes && readcolours(palette, palcap, paloffset, colour)) {
        const uint8_t* raw = usepage(srcpage).data() + start;
        const Decoded* c = cached(mixhash(srcpage, start, int64_t(paloffset) * 4 + transparent * 2), true, w, h, raw, static_cast<size_t>(bytes),
                                  colour, transparent, false, [&](Decoded& out) {
                                      std::array<int32_t, 2 + cachedbytes / 2> grabbed{};
                                      grabsprite(grabbed, 0, x0, y0, w, h, srcpage);
                                      return decodesprite(grabbed.data(), static_cast<int>(grabbed.size()), 0,
                                                          palette, palcap, paloffset, transparent, false, out);
                                  });
        if (c) {
            blit(*c, x, y, page);
            return;
        }
    }
    // Sprites that the cache does not hold take the long way, with its checks and log lines.
    // A buffer just big enough for the sprite; sizes no page could hold get
    // one that grabsprite cuts short and drawsprite then refuses, as a buffer
    // of any smaller size would.
    const int64_t words = std::clamp<int64_t>((bytes + 1) / 2, 0, pagebytes / 2 + 1);
    std::vector<int32_t> grabbed(static_cast<size_t>(2 + words), 0);
    grabsprite(grabbed.data(), static_cast<int>(grabbed.size()), 0, x0, y0, w, h, srcpage);
    drawsprite(grabbed.data(), static_cast<int>(grabbed.size()), 0, palette, palcap, paloffset, x, y, page,
               transparent);
}
