// Video pages, the screen palette and its fades, the clip rectangle and the
// solid drawing primitives.
#include "gfx/video.h"

#include "gfx/display.h"
#include "gfx/tilemap.h"
#include "platform/platform.h"
#include "state/exit.h"
#include "util/debuglog.h"

#include <algorithm>
#include <cstring>

std::array<Rgb, 256> screenpalette{};
bool fadedin = false;

namespace {
// Pages 0..3, then one page that soaks up drawing aimed at a page number that
// does not exist, so a bad number from game data never touches real memory.
std::array<Page, 5> pages{};
constexpr int nowhere = 4;
ClipRect clip;
int curpage = 0;
std::function<void(const std::array<Rgb, 256>&)> paletteobserver;

void uploadscreenpalette()
{
    uploadpalette(screenpalette);
    if (paletteobserver) paletteobserver(screenpalette);
}

// Brings a rectangle inside the clip rectangle; false when nothing is left.
bool cliparea(int& x, int& y, int& w, int& h)
{
    int64_t x0 = x, y0 = y, w0 = w, h0 = h;
    if (x0 + w0 > clip.right) w0 = clip.right - x0 + 1;
    if (y0 + h0 > clip.bottom) h0 = clip.bottom - y0 + 1;
    if (x0 < clip.left) { w0 -= clip.left - x0; x0 = clip.left; }
    if (y0 < clip.top) { h0 -= clip.top - y0; y0 = clip.top; }
    if (w0 <= 0 || h0 <= 0) return false;
    x = static_cast<int>(x0); y = static_cast<int>(y0);
    w = static_cast<int>(w0); h = static_cast<int>(h0);
    return true;
}

void fadestep(const std::array<Rgb, 256>& target)
{
    auto move = [](uint8_t& c, uint8_t t) {
        int d = std::clamp(int(t) - int(c), -8, 8);
        c = static_cast<uint8_t>(c + d);
    };
    for (int i = 0; i < 256; ++i) {
        move(screenpalette[i].r, target[i].r);
        move(screenpalette[i].g, target[i].g);
        move(screenpalette[i].b, target[i].b);
    }
}
} // namespace

Page& vpage(int page)
{
    if (page >= 0 && page < 4) return pages[static_cast<size_t>(page)];
    debuglog("video page out of range: " + std::to_string(page));
    pages[nowhere].fill(0);
    return pages[nowhere];
}

int currentpage() { return curpage; }

Page& usepage(int page)
{
    Page& p = vpage(page);
    if (page >= 0 && page < 4) curpage = page;
    return p;
}

void initgraphics()
{
    for (auto& p : pages) p.fill(0);
    clip = ClipRect{};
    vispage = 0;
    curpage = 0;
    std::string why;
    if (!startdisplay(&why)) {
        platform::errorline("veldante: " + (why.empty() ? std::string("no display could be opened") : why) +
                            "; run with --headless to play without a window");
        exitprogram(false, 1);
    }
}

void closegraphics()
{
    stopdisplay();
    freetilecache();
    for (auto& p : pages) p.fill(0);
}

void copypage(int source, int dest)
{
    if (source == dest) return;
    Page& s = vpage(source);
    Page& d = usepage(dest);
    d = s;
    if (dest == vispage) presentpage(d.data());
}

void clearpage(int page) { usepage(page).fill(0); }

void setvispage(int page)
{
    Page& p = vpage(page);
    if (page < 0 || page > 3) return;
    vispage = page;
    presentpage(p.data());
}

void setpaletteobserver(std::function<void(const std::array<Rgb, 256>&)> observer)
{
    paletteobserver = std::move(observer);
}

void setpalette(const std::array<Rgb, 256>& palette)
{
    screenpalette = palette;
    uploadscreenpalette();
}

void fadetopalette(const std::array<Rgb, 256>& palette)
{
    // A copy, because the target may be the screen palette itself.
    const std::array<Rgb, 256> target = palette;
    for (int step = 0; step < 32; ++step) {
        fadestep(target);
        uploadscreenpalette();
        platform::sleepms(15);
    }
}

void fadetocolor(int r, int g, int b)
{
    std::array<Rgb, 256> target;
    Rgb c{static_cast<uint8_t>(std::clamp(r, 0, 255)), static_cast<uint8_t>(std::clamp(g, 0, 255)),
          static_cast<uint8_t>(std::clamp(b, 0, 255))};
    target.fill(c);
    fadetopalette(target);
}

void fadein()
{
    fadedin = true;
    fadetopalette(masterpalette);
}

void fadeout(int r, int g, int b)
{
    fadedin = false;
    fadetocolor(r, g, b);
}

const ClipRect& cliprect() { return clip; }

void setclip(int left, int top, int right, int bottom)
{
    // Keep the rectangle on the page so that every clipped write stays inside it.
    clip.left = std::clamp(left, 0, 319);
    clip.top = std::clamp(top, 0, 199);
    clip.right = std::clamp(right, -1, 319);
    clip.bottom = std::clamp(bottom, -1, 199);
}

// x of 320 or more runs on into the following rows.
static bool foldpixel(int x, int y, int& offset)
{
    if (x < 0) return false;
    int64_t yy = int64_t(y) + x / pagewidth;
    int xx = x % pagewidth;
    if (yy < 0 || yy >= pageheight) return false;
    offset = static_cast<int>(yy * pagewidth + xx);
    return true;
}

void putpixel(int x, int y, int colour, int page)
{
    Page& p = usepage(page);
    int o;
    if (foldpixel(x, y, o)) p[static_cast<size_t>(o)] = static_cast<uint8_t>(colour);
}

int readpixel(int x, int y, int page)
{
    Page& p = usepage(page);
    int o;
    return foldpixel(x, y, o) ? p[static_cast<size_t>(o)] : 0;
}

void rectangle(int x, int y, int w, int h, int colour, int page)
{
    Page& p = usepage(page);
    if (!cliparea(x, y, w, h)) return;
    for (int row = y; row < y + h; ++row)
        std::memset(p.data() + row * pagewidth + x, static_cast<uint8_t>(colour), static_cast<size_t>(w));
}

void fuzzyrect(int x, int y, int w, int h, int colour, int page)
{
    Page& p = usepage(page);
    if (!cliparea(x, y, w, h)) return;
    auto c = static_cast<uint8_t>(colour);
    // Eight pixels at a time: the colour goes where a mask word of the row's
    // parity has its bytes set, the other pixels keep what is there.
    uint64_t fill = 0, masks[2] = {0, 0};
    {
        uint8_t f[8], m0[8], m1[8];
        for (int j = 0; j < 8; ++j) {
            f[j] = c;
            m0[j] = (j & 1) ? 0 : 0xFF;
            m1[j] = (j & 1) ? 0xFF : 0;
        }
        std::memcpy(&fill, f, 8);
        std::memcpy(&masks[0], m0, 8);
        std::memcpy(&masks[1], m1, 8);
    }
    int bottom = y + h - 1;
    for (int row = y; row <= bottom; ++row) {
        // The bottom row starts with a skipped pixel, the row above with a set one.
        int first = ((bottom - row) & 1) ? 0 : 1;
        uint8_t* line = p.data() + row * pagewidth + x;
        const uint64_t mask = masks[first];
        int i = 0;
        for (; i + 8 <= w; i += 8) {
            uint64_t v;
            std::memcpy(&v, line + i, 8);
            v = (v & ~mask) | (fill & mask);
            std::memcpy(line + i, &v, 8);
        }
        for (i += first; i < w; i += 2) line[i] = c;
    }
}

void drawbox(int x, int y, int w, int h, int colour, int page)
{
    Page& p = usepage(page);
    int64_t x0 = x, y0 = y, w0 = w, h0 = h;
    if (w0 < 0) { x0 = x0 + w0 + 1; w0 = -w0; }
    if (h0 < 0) { y0 = y0 + h0 + 1; h0 = -h0; }
    // Sizes that no page can hold are cut down before they are narrowed.
    x0 = std::clamp<int64_t>(x0, -100000, 100000);
    y0 = std::clamp<int64_t>(y0, -100000, 100000);
    w0 = std::min<int64_t>(w0, 200000);
    h0 = std::min<int64_t>(h0, 200000);
    int bx = static_cast<int>(x0), by = static_cast<int>(y0);
    int bw = static_cast<int>(w0), bh = static_cast<int>(h0);
    if (!cliparea(bx, by, bw, bh)) return;
    auto c = static_cast<uint8_t>(colour);
    uint8_t* base = p.data();
    std::memset(base + by * pagewidth + bx, c, static_cast<size_t>(bw));
    for (int row = by + 1; row < by + bh - 1; ++row) {
        base[row * pagewidth + bx] = c;
        base[row * pagewidth + bx + bw - 1] = c;
    }
    if (bh > 1) std::memset(base + (by + bh - 1) * pagewidth + bx, c, static_cast<size_t>(bw));
}

// The exit fades to black and closes the display.
static const bool exithooked = [] {
    exithooks.fadetoblack = [] { fadeout(0, 0, 0); };
    exithooks.closegraphics = closegraphics;
    return true;
}();
