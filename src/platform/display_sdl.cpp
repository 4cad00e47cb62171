// The window service on SDL2, and its headless twin. A page is expanded
// through the colour table and scaled by the integer zoom with
// nearest-neighbour sampling, placed at the picture offset and, in full
// screen, centred with its scale kept.
//
// Two ways to the screen. The usual one writes the zoomed pixels straight
// into the window's own surface and hands only the picture rectangle to the
// window system (which, on X, goes through shared memory where the server
// offers it): one pass over the window's bytes on our side. The other, kept
// for window systems that give no window surface (and selectable), expands
// into a 320 x 200 streaming texture that the renderer scales.
#include "platform/display.h"
#include "platform/input.h"
#include "platform/platform.h"
#include "platform/sdl_internal.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include "platform/sdl_api.h"

#include <algorithm>
#if defined(__x86_64__)
#include <immintrin.h>
#endif
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace platform {

namespace {

// The system's window and bus libraries keep a few allocations for the life
// of the process (some in modules already unloaded at exit); the leak checker
// of sanitizer builds is told to ignore what SDL allocates while starting.
struct IgnoreSystemLeaks {
#if defined(__SANITIZE_ADDRESS__)
    IgnoreSystemLeaks() { __lsan_disable(); }
    ~IgnoreSystemLeaks() { __lsan_enable(); }
#endif
};

constexpr int srcw = 320, srch = 200;
using Placement = PicturePlacement;
constexpr uint32_t videosubsystems = SDL_INIT_VIDEO | SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER;

PresentPath wantedpath = PresentPath::surface;
WindowShape lastopened;

struct Window {
    bool open = false;
    bool sdl = false;          // false: the headless display
    WindowShape shape;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;   // only on the texture path
    SDL_Texture* texture = nullptr;
    // The window surface as last drawn on: a new pointer or size means it
    // was made again (the window changed size) and its margins need clearing.
    SDL_Surface* surface = nullptr;
    int surfacew = 0, surfaceh = 0;
    SDL_Surface* staging = nullptr;     // 320 x 200 ARGB, for surfaces that are not 32-bit
    std::vector<uint8_t> page;             // the last presented page, empty before the first
    std::array<uint32_t, 256> colours{};
    // What the window surface holds now: when drawnvalid, the kept page, drawn
    // through drawncolours at drawnx, drawny and drawnscale; so a present
    // compares the new page with the kept one and writes only what differs.
    bool drawnvalid = false;
    std::array<uint32_t, 256> drawncolours{};
    int drawnx = 0, drawny = 0, drawnscale = 0;
    RawMouse scripted;
};

Window w;

// The size of what the picture is placed in: the renderer's output, or the
// window (its surface has the window's size).
bool outputsize(int& ow, int& oh)
{
    ow = oh = 0;
    if (w.renderer) return SDL_GetRendererOutputSize(w.renderer, &ow, &oh) == 0;
    if (!w.window) return false;
    SDL_GetWindowSize(w.window, &ow, &oh);
    return true;
}

// Where the picture goes in the output. An output of exactly the window's
// own size shows it at the zoom and the picture offset; any other size (full
// screen, or a window manager that chose the size) shows it centred at the
// largest whole scale that fits, never below 1.
Placement placement()
{
    Placement p;
    int ow = 0, oh = 0;
    if (!outputsize(ow, oh) || (ow == w.shape.width && oh == w.shape.height)) {
        p.x = 0;
        p.y = w.shape.offset;
        p.scale = w.shape.zoom;
        p.outw = ow > 0 ? ow : w.shape.width;
        p.outh = oh > 0 ? oh : w.shape.height;
        return p;
    }
    p.outw = ow;
    p.outh = oh;
    p.scale = std::max(1, std::min(ow / srcw, oh / srch));
    p.x = (ow - srcw * p.scale) / 2;
    p.y = (oh - srch * p.scale) / 2;
    return p;
}

// Output positions to the window's own coordinates (the picture at the zoom,
// offset rows down) and back, for the mouse.
void towindow(const Placement& p, int& x, int& y)
{
    auto floordiv = [](int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
    x = floordiv((x - p.x) * w.shape.zoom, p.scale);
    y = floordiv((y - p.y) * w.shape.zoom, p.scale) + w.shape.offset;
}

void tooutput(const Placement& p, int& x, int& y)
{
    x = p.x + x * p.scale / w.shape.zoom;
    y = p.y + (y - w.shape.offset) * p.scale / w.shape.zoom;
}

// Whether the output has taken the size the last mode switch asked for.
bool outputsettled()
{
    if (w.renderer) {
        int ow = 0, oh = 0;
        SDL_Rect vp{};
        if (SDL_GetRendererOutputSize(w.renderer, &ow, &oh) != 0) return true;
        SDL_RenderSetViewport(w.renderer, nullptr);
        SDL_RenderGetViewport(w.renderer, &vp);
        return vp.w == ow && vp.h == oh;
    }
    int ww = 0, wh = 0;
    SDL_GetWindowSize(w.window, &ww, &wh);
    if (w.shape.windowed) return ww == w.shape.width && wh == w.shape.height;
    SDL_Rect b{};
    int display = SDL_GetWindowDisplayIndex(w.window);
    if (display < 0 || SDL_GetDisplayBounds(display, &b) != 0) return true;
    return ww == b.w && wh == b.h;
}

// The window as the X server has it (position on the screen and size), where
// the window system is X. False elsewhere.
bool xgeometry(SDL_Rect& r, Display*& dpy, ::Window& xw)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(w.window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    dpy = info.info.x11.display;
    xw = info.info.x11.window;
    XWindowAttributes a{};
    if (!XGetWindowAttributes(dpy, xw, &a)) return false;
    ::Window child = 0;
    int rx = 0, ry = 0;
    XTranslateCoordinates(dpy, xw, a.root, 0, 0, &rx, &ry, &child);
    r = SDL_Rect{rx, ry, a.width, a.height};
    return true;
}

// Without a window manager nobody carries out a request for full screen (or
// back): the X window keeps its place and size while SDL takes the change as
// done and draws for the size it expects. When the window is not where it
// should be after a moment, it is moved there by hand: with no manager the
// server does it at once, and a manager that is merely slow gets one more
// request it would carry out anyway.
void ensureplaced()
{
    SDL_Rect want{};
    if (w.shape.windowed) {
        SDL_GetWindowSize(w.window, &want.w, &want.h);
    } else {
        int display = SDL_GetWindowDisplayIndex(w.window);
        if (display < 0 || SDL_GetDisplayBounds(display, &want) != 0) return;
    }
    SDL_Rect real{};
    Display* dpy = nullptr;
    ::Window xw = 0;
    for (int i = 0; i < 40; ++i) {
        if (!xgeometry(real, dpy, xw)) return;
        bool placed = real.w == want.w && real.h == want.h && (w.shape.windowed || (real.x == want.x && real.y == want.y));
        if (placed) return;
        SDL_PumpEvents();
        SDL_Delay(5);
    }
    if (w.shape.windowed) {
        SDL_Rect b{};
        int display = SDL_GetWindowDisplayIndex(w.window);
        if (display >= 0 && SDL_GetDisplayBounds(display, &b) == 0) {
            want.x = b.x + std::max(0, (b.w - want.w) / 2);
            want.y = b.y + std::max(0, (b.h - want.h) / 2);
        }
    }
    XMoveResizeWindow(dpy, xw, want.x, want.y, static_cast<unsigned>(want.w), static_cast<unsigned>(want.h));
    if (!w.shape.windowed) XRaiseWindow(dpy, xw);
    XSync(dpy, False);
    for (int i = 0; i < 40; ++i) {
        SDL_PumpEvents();
        if (xgeometry(real, dpy, xw) && real.w == want.w && real.h == want.h) break;
        SDL_Delay(5);
    }
}

// Writes the page, zoomed, into 32-bit pixels: each page row is expanded
// once and the row is copied for the rest of its zoom.
template <int Z>
void expandrows(uint8_t* dst, int pitch, const uint8_t* src, const uint32_t* table, int zoom)
{
    const int z = Z > 0 ? Z : zoom;
    const size_t rowbytes = static_cast<size_t>(srcw) * z * 4;
    for (int y = 0; y < srch; ++y, src += srcw) {
        auto* row = reinterpret_cast<uint32_t*>(dst);
        if constexpr (Z == 1) {
            for (int x = 0; x < srcw; ++x) row[x] = table[src[x]];
        } else if constexpr (Z == 2) {
            for (int x = 0; x < srcw; ++x) {
                uint32_t c = table[src[x]];
                row[2 * x] = c;
                row[2 * x + 1] = c;
            }
        } else if constexpr (Z == 3) {
            for (int x = 0; x < srcw; ++x) {
                uint32_t c = table[src[x]];
                row[3 * x] = c;
                row[3 * x + 1] = c;
                row[3 * x + 2] = c;
            }
        } else {
            for (int x = 0; x < srcw; ++x) std::fill_n(row + static_cast<ptrdiff_t>(x) * z, z, table[src[x]]);
        }
        uint8_t* first = dst;
        dst += pitch;
        for (int k = 1; k < z; ++k, dst += pitch) std::memcpy(dst, first, rowbytes);
    }
}

#if defined(__x86_64__)
// The same with eight colours looked up at once, where the processor can
// (nearly every one made since 2013): the look-ups, not the bytes written,
// are what the plain loop spends its time on.
template <int Z>
__attribute__((target("avx2"))) void expandrowsavx2(uint8_t* dst, int pitch, const uint8_t* src, const uint32_t* table)
{
    const size_t rowbytes = static_cast<size_t>(srcw) * Z * 4;
    const auto* t = reinterpret_cast<const int*>(table);
    const __m256i third0 = _mm256_setr_epi32(0, 0, 0, 1, 1, 1, 2, 2);
    const __m256i third1 = _mm256_setr_epi32(2, 3, 3, 3, 4, 4, 4, 5);
    const __m256i third2 = _mm256_setr_epi32(5, 5, 6, 6, 6, 7, 7, 7);
    for (int y = 0; y < srch; ++y, src += srcw) {
        auto* out = reinterpret_cast<__m256i*>(dst);
        for (int x = 0; x < srcw; x += 8) {
            __m256i idx = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + x)));
            __m256i c = _mm256_i32gather_epi32(t, idx, 4);
            if constexpr (Z == 1) {
                _mm256_storeu_si256(out++, c);
            } else if constexpr (Z == 2) {
                __m256i lo = _mm256_unpacklo_epi32(c, c), hi = _mm256_unpackhi_epi32(c, c);
                _mm256_storeu_si256(out++, _mm256_permute2x128_si256(lo, hi, 0x20));
                _mm256_storeu_si256(out++, _mm256_permute2x128_si256(lo, hi, 0x31));
            } else {
                _mm256_storeu_si256(out++, _mm256_permutevar8x32_epi32(c, third0));
                _mm256_storeu_si256(out++, _mm256_permutevar8x32_epi32(c, third1));
                _mm256_storeu_si256(out++, _mm256_permutevar8x32_epi32(c, third2));
            }
        }
        uint8_t* first = dst;
        dst += pitch;
        for (int k = 1; k < Z; ++k, dst += pitch) std::memcpy(dst, first, rowbytes);
    }
}

const bool avx2 = __builtin_cpu_supports("avx2");
#endif

void expand(uint8_t* dst, int pitch, const uint32_t* table, int zoom)
{
    const uint8_t* src = w.page.data();
#if defined(__x86_64__)
    if (avx2 && zoom >= 1 && zoom <= 3) {
        if (zoom == 1) expandrowsavx2<1>(dst, pitch, src, table);
        else if (zoom == 2) expandrowsavx2<2>(dst, pitch, src, table);
        else expandrowsavx2<3>(dst, pitch, src, table);
        return;
    }
#endif
    switch (zoom) {
    case 1: expandrows<1>(dst, pitch, src, table, zoom); break;
    case 2: expandrows<2>(dst, pitch, src, table, zoom); break;
    case 3: expandrows<3>(dst, pitch, src, table, zoom); break;
    default: expandrows<0>(dst, pitch, src, table, zoom); break;
    }
}

// One page pixel, zoomed, at its place in the rows of its page row.
template <int Z> inline void putzoomed(uint8_t* dst, int pitch, int x, uint32_t c, int zoom)
{
    const int z = Z > 0 ? Z : zoom;
    for (int k = 0; k < z; ++k) {
        auto* row = reinterpret_cast<uint32_t*>(dst + static_cast<ptrdiff_t>(pitch) * k) + static_cast<ptrdiff_t>(x) * z;
        for (int i = 0; i < z; ++i) row[i] = c;
    }
}

// The changes of one 64-pixel word of a page row as a mask (bit x: pixel x
// differs from what the surface holds), the record of what it holds brought
// up to date on the way. Found without a branch per piece: a game's page
// changes in scattered places, where a branch per piece would mostly guess
// wrong.
constexpr int maskwords = srcw / 64;
static_assert(srcw % 64 == 0, "a page row is whole 64-pixel words");

#if defined(__SSE2__)
inline uint64_t wordchanges(const uint8_t* src, uint8_t* old)
{
    uint64_t m = 0;
#pragma GCC unroll 4
    for (int j = 0; j < 4; ++j) {
        const __m128i now = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 16 * j));
        const __m128i was = _mm_loadu_si128(reinterpret_cast<const __m128i*>(old + 16 * j));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(old + 16 * j), now);
        const unsigned same = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(now, was)));
        m |= static_cast<uint64_t>(~same & 0xffffu) << (16 * j);
    }
    return m;
}
#else
inline uint64_t wordchanges(const uint8_t* src, uint8_t* old)
{
    uint64_t m = 0;
    for (int i = 0; i < 64; ++i) m |= static_cast<uint64_t>(src[i] != old[i]) << i;
    std::memcpy(old, src, 64);
    return m;
}
#endif

#if defined(__x86_64__)
__attribute__((target("avx2"))) inline uint64_t wordchangesavx2(const uint8_t* src, uint8_t* old)
{
    const __m256i now0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src));
    const __m256i now1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + 32));
    const __m256i was0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(old));
    const __m256i was1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(old + 32));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(old), now0);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(old + 32), now1);
    const uint64_t same = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(now0, was0))) |
                          static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(now1, was1))))
                              << 32;
    return ~same;
}
#endif

// The page written where it differs from the one the surface holds (same
// colours, same place): only the pixels that changed are looked up and
// written, each word's as soon as it is compared. A game's page mostly stays
// as it was, so a present costs about what changed. src is the new page, old
// the one the surface shows, which becomes the new one on the way (src may be
// old itself). first and last are the page rows that changed (last < first:
// none).
template <int Z, typename Scan>
__attribute__((always_inline)) inline void expandchangedrows(uint8_t* dst, int pitch, const uint8_t* src, uint8_t* old,
                                                             const uint32_t* table, int zoom, int& first, int& last,
                                                             Scan scan)
{
    const int z = Z > 0 ? Z : zoom;
    first = srch;
    last = -1;
    for (int y = 0; y < srch; ++y, src += srcw, old += srcw, dst += static_cast<ptrdiff_t>(pitch) * z) {
        uint64_t any = 0;
#pragma GCC unroll 5
        for (int k = 0; k < maskwords; ++k) {
            uint64_t m = scan(src + 64 * k, old + 64 * k);
            any |= m;
            for (; m; m &= m - 1) {
                const int i = 64 * k + __builtin_ctzll(m);
                putzoomed<Z>(dst, pitch, i, table[src[i]], z);
            }
        }
        if (any) {
            first = std::min(first, y);
            last = y;
        }
    }
}

template <int Z>
void expandchangedz(uint8_t* dst, int pitch, const uint8_t* src, uint8_t* old, const uint32_t* table, int zoom, int& first,
                    int& last)
{
    expandchangedrows<Z>(dst, pitch, src, old, table, zoom, first, last,
                         [](const uint8_t* s, uint8_t* o) { return wordchanges(s, o); });
}

#if defined(__x86_64__)
template <int Z>
__attribute__((target("avx2"))) void expandchangedavx2(uint8_t* dst, int pitch, const uint8_t* src, uint8_t* old,
                                                        const uint32_t* table, int zoom, int& first, int& last)
{
    expandchangedrows<Z>(dst, pitch, src, old, table, zoom, first, last,
                         [](const uint8_t* s, uint8_t* o) __attribute__((target("avx2"))) { return wordchangesavx2(s, o); });
}
#endif

void expandchanged(uint8_t* dst, int pitch, const uint8_t* src, uint8_t* old, const uint32_t* table, int zoom, int& first,
                   int& last)
{
#if defined(__x86_64__)
    if (avx2) {
        switch (zoom) {
        case 1: expandchangedavx2<1>(dst, pitch, src, old, table, zoom, first, last); return;
        case 2: expandchangedavx2<2>(dst, pitch, src, old, table, zoom, first, last); return;
        case 3: expandchangedavx2<3>(dst, pitch, src, old, table, zoom, first, last); return;
        default: expandchangedavx2<0>(dst, pitch, src, old, table, zoom, first, last); return;
        }
    }
#endif
    switch (zoom) {
    case 1: expandchangedz<1>(dst, pitch, src, old, table, zoom, first, last); break;
    case 2: expandchangedz<2>(dst, pitch, src, old, table, zoom, first, last); break;
    case 3: expandchangedz<3>(dst, pitch, src, old, table, zoom, first, last); break;
    default: expandchangedz<0>(dst, pitch, src, old, table, zoom, first, last); break;
    }
}

void filltexture()
{
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(w.texture, nullptr, &pixels, &pitch) != 0) return;
    expand(static_cast<uint8_t*>(pixels), pitch, w.colours.data(), 1);
    SDL_UnlockTexture(w.texture);
}

// Draws the kept picture into the renderer's back buffer; the rows above and
// below the picture stay black.
void renderpicture()
{
    // The output may have just changed size (full screen); draw on all of it.
    SDL_RenderSetViewport(w.renderer, nullptr);
    SDL_SetRenderDrawColor(w.renderer, 0, 0, 0, 255);
    SDL_RenderClear(w.renderer);
    if (w.page.empty()) return;
    const Placement p = placement();
    SDL_Rect dst{p.x, p.y, srcw * p.scale, srch * p.scale};
    SDL_RenderCopy(w.renderer, w.texture, nullptr, &dst);
}

// Draws the kept picture into the window surface; with incoming, a new page
// becomes the kept one (compared with it where the surface shows it). Returns
// the rectangle that changed; all of the surface when it is new (or the whole
// was asked for), since then its margins are cleared too.
bool drawsurface(bool whole, SDL_Rect& changed, const uint8_t* incoming = nullptr)
{
    // Every way that does not compare the pages keeps the new one first.
    auto keep = [&] {
        if (incoming) w.page.assign(incoming, incoming + srcw * srch);
        incoming = nullptr;
    };
    SDL_Surface* s = SDL_GetWindowSurface(w.window);
    if (!s) {
        keep();
        w.drawnvalid = false;
        return false;
    }
    if (s != w.surface || s->w != w.surfacew || s->h != w.surfaceh) {
        w.surface = s;
        w.surfacew = s->w;
        w.surfaceh = s->h;
        whole = true;
    }
    if (whole) SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0, 0, 0));
    changed = SDL_Rect{0, 0, s->w, s->h};
    if (w.page.empty() && !incoming) return whole;
    const Placement p = placement();
    const int z = p.scale;
    SDL_Rect pic{p.x, p.y, srcw * z, srch * z};
    SDL_Rect visible{};
    if (!SDL_IntersectRect(&pic, &changed, &visible)) {
        keep();
        w.drawnvalid = false;
        return whole;
    }
    if (!whole) changed = visible;
    const SDL_PixelFormat* f = s->format;
    const bool fits = visible.w == pic.w && visible.h == pic.h;
    if (f->BytesPerPixel == 4 && fits) {
        std::array<uint32_t, 256> mapped;
        const uint32_t* table = w.colours.data();
        if (f->Rmask != 0xFF0000u || f->Gmask != 0xFF00u || f->Bmask != 0xFFu) {
            for (size_t i = 0; i < 256; ++i) {
                uint32_t c = w.colours[i];
                mapped[i] = SDL_MapRGB(f, uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c));
            }
            table = mapped.data();
        }
        uint8_t* at = static_cast<uint8_t*>(s->pixels) + static_cast<ptrdiff_t>(pic.y) * s->pitch + pic.x * 4;
        if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
        const bool same = !whole && w.drawnvalid && w.drawnx == pic.x && w.drawny == pic.y && w.drawnscale == z &&
                          std::memcmp(w.drawncolours.data(), table, 1024) == 0;
        if (same) {
            int first = 0, last = -1;
            expandchanged(at, s->pitch, incoming ? incoming : w.page.data(), w.page.data(), table, z, first, last);
            if (last < first) changed = SDL_Rect{pic.x, pic.y, 0, 0};
            else changed = SDL_Rect{pic.x, pic.y + first * z, pic.w, (last - first + 1) * z};
        } else {
            keep();
            expand(at, s->pitch, table, z);
        }
        if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
        w.drawnvalid = true;
        std::memcpy(w.drawncolours.data(), table, 1024);
        w.drawnx = pic.x;
        w.drawny = pic.y;
        w.drawnscale = z;
        return !same || changed.h > 0;
    } else {
        // Other pixel depths, or a picture larger than the window: expand at
        // page size and let SDL's nearest-neighbour stretch convert and clip.
        keep();
        w.drawnvalid = false;
        if (!w.staging) w.staging = SDL_CreateRGBSurfaceWithFormat(0, srcw, srch, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!w.staging) return whole;
        expand(static_cast<uint8_t*>(w.staging->pixels), w.staging->pitch, w.colours.data(), 1);
        SDL_BlitScaled(w.staging, nullptr, s, &pic);
    }
    return true;
}

void show(bool whole = false)
{
    if (!w.sdl) return;
    if (w.renderer) {
        if (!w.page.empty()) filltexture();
        renderpicture();
        SDL_RenderPresent(w.renderer);
        return;
    }
    if (!w.window) return;
    SDL_Rect changed{};
    if (drawsurface(whole, changed)) SDL_UpdateWindowSurfaceRects(w.window, &changed, 1);
}

void destroy()
{
    if (w.staging) SDL_FreeSurface(w.staging);
    w.staging = nullptr;
    w.surface = nullptr;
    if (w.texture) SDL_DestroyTexture(w.texture);
    if (w.renderer) SDL_DestroyRenderer(w.renderer);
    if (w.window) SDL_DestroyWindow(w.window);
    w.texture = nullptr;
    w.renderer = nullptr;
    w.window = nullptr;
}

} // namespace

bool openwindow(const WindowShape& shape, const std::string& caption, std::string* why)
{
    if (w.open) return true;
    w.shape = shape;
    if (w.shape.zoom < 1) w.shape.zoom = 1;
    lastopened = w.shape;
    if (headless()) {
        w.open = true;
        w.sdl = false;
        return true;
    }
    std::string missing;
    if (!sdlapi::load(&missing)) {
        if (why) *why = "no display could be opened (" + missing + ")";
        return false;
    }
    [[maybe_unused]] IgnoreSystemLeaks ignore;
    if (SDL_InitSubSystem(videosubsystems) != 0) {
        if (why) *why = std::string("no display could be opened (") + SDL_GetError() + ")";
        return false;
    }
    // Without a window system SDL falls back to drivers that show nothing;
    // a player nobody can see is no display, unless one was asked for by name.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (driver && (std::string(driver) == "offscreen" || std::string(driver) == "dummy") &&
        !(asked && std::string(asked) == driver)) {
        SDL_QuitSubSystem(videosubsystems);
        if (why) *why = "no display could be opened (no X11 or Wayland display was found)";
        return false;
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    Uint32 flags = shape.windowed ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP;
    w.window = SDL_CreateWindow(caption.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                w.shape.width, w.shape.height, flags);
    bool ready = false;
    // Without this SDL backs a window surface (ours, or the software
    // renderer's) with a hidden GL renderer and texture, which under a
    // software GL costs many times the window system's own image transfer
    // (shared memory on a local X server) that the surface is meant to use.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (w.window && wantedpath == PresentPath::surface) ready = SDL_GetWindowSurface(w.window) != nullptr;
    if (w.window && !ready) {
        // No window surface here (or the texture path was asked for).
        w.renderer = SDL_CreateRenderer(w.window, -1, 0);
        if (w.renderer) {
            w.texture = SDL_CreateTexture(w.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, srcw,
                                          srch);
        }
        ready = w.texture != nullptr;
    }
    if (!ready) {
        if (why) *why = std::string("no window could be opened (") + SDL_GetError() + ")";
        destroy();
        SDL_QuitSubSystem(videosubsystems);
        return false;
    }
    SDL_ShowCursor(SDL_DISABLE);
    w.open = true;
    w.sdl = true;
    if (!w.shape.windowed) ensureplaced();
    openjoysticks();
    show(true);
    return true;
}

void closewindow()
{
    if (!w.open) return;
    if (w.sdl) {
        closejoysticks();
        destroy();
        SDL_QuitSubSystem(videosubsystems);
    }
    w = Window{};
}

bool windowopen() { return w.open; }
const WindowShape& openedshape() { return lastopened; }

void setwindowmode(bool windowed)
{
    w.shape.windowed = windowed;
    if (!w.sdl || !w.window) return;
    SDL_SetWindowFullscreen(w.window, windowed ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    if (windowed) SDL_SetWindowSize(w.window, w.shape.width, w.shape.height);
    // The output learns the new size from the window system's answer, which
    // comes a moment later; drawing before it would place the picture wrongly.
    for (int i = 0; i < 100 && !outputsettled(); ++i) {
        SDL_PumpEvents();
        if (!outputsettled()) SDL_Delay(5);
    }
    ensureplaced();
    show(true);
}

void setcaption(const std::string& text)
{
    if (w.sdl && w.window) SDL_SetWindowTitle(w.window, text.c_str());
}

void presentpixels(const uint8_t* page, const std::array<uint32_t, 256>& colours)
{
    if (!page) return;
    w.colours = colours;
    if (w.sdl && w.window && !w.renderer && w.drawnvalid) {
        // The surface shows the kept page: the new one is compared with it
        // as it is drawn, and kept on the way.
        SDL_Rect changed{};
        if (drawsurface(false, changed, page)) SDL_UpdateWindowSurfaceRects(w.window, &changed, 1);
        return;
    }
    w.page.assign(page, page + srcw * srch);
    show();
}

void representpixels(const std::array<uint32_t, 256>& colours)
{
    w.colours = colours;
    if (!w.page.empty()) show();
}

bool haspicture() { return !w.page.empty(); }
const std::vector<uint8_t>& lastpage() { return w.page; }
const std::array<uint32_t, 256>& lastcolours() { return w.colours; }

RawMouse rawmouse()
{
    if (!w.sdl) return w.scripted;
    RawMouse m;
    int x = 0, y = 0;
    Uint32 b = SDL_GetMouseState(&x, &y);
    m.buttons = ((b & SDL_BUTTON_LMASK) ? 1 : 0) | ((b & SDL_BUTTON_RMASK) ? 2 : 0) | ((b & SDL_BUTTON_MMASK) ? 4 : 0);
    towindow(placement(), x, y);
    if (SDL_GetMouseFocus() != w.window || x < 0 || y < 0 || x >= w.shape.width || y >= w.shape.height) {
        m.x = m.y = -1;
    } else {
        m.x = x;
        m.y = y;
    }
    m.wheel = w.scripted.wheel;   // wheel motion is collected by the event pump
    return m;
}

void warpmouse(int x, int y)
{
    if (!w.sdl) {
        w.scripted.x = x;
        w.scripted.y = y;
        return;
    }
    tooutput(placement(), x, y);
    SDL_WarpMouseInWindow(w.window, x, y);
}

void setscriptedmouse(const RawMouse& m) { w.scripted = m; }

// The SDL side keeps the wheel in the same record the headless side scripts.
void addwheel(int dy) { w.scripted.wheel += dy; }
bool sdlactive() { return w.sdl && w.window; }
void reshow() { show(true); }

void setpresentpath(PresentPath path) { wantedpath = path; }

PresentPath presentpath()
{
    if (w.sdl && w.renderer) return PresentPath::texture;
    if (w.sdl && w.window) return PresentPath::surface;
    return wantedpath;
}

PicturePlacement pictureplacement()
{
    if (!w.sdl || !w.window) {
        Placement p;
        p.x = 0;
        p.y = w.shape.offset;
        p.scale = w.shape.zoom;
        p.outw = w.shape.width;
        p.outh = w.shape.height;
        return p;
    }
    return placement();
}

bool readwindowpixels(std::vector<uint32_t>& out, int& width, int& height)
{
    if (!w.sdl || !w.window) return false;
    const Placement p = placement();
    width = p.outw;
    height = p.outh;
    out.assign(static_cast<size_t>(width) * height, 0);
    if (w.renderer) {
        if (!w.page.empty()) filltexture();
        renderpicture();
        int rc = SDL_RenderReadPixels(w.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, out.data(), width * 4);
        SDL_RenderPresent(w.renderer);
        return rc == 0;
    }
    // The surface is read as the presents left it, so that what is read is
    // what they drew (only what changed, most of the time); it is drawn
    // whole first only when it is not the one drawn on.
    SDL_Surface* now = SDL_GetWindowSurface(w.window);
    if (!now || now != w.surface || now->w != w.surfacew || now->h != w.surfaceh || !w.drawnvalid) show(true);
    SDL_Surface* s = w.surface;
    if (!s || s->w != width || s->h != height) return false;
    if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
    const uint8_t* src = static_cast<const uint8_t*>(s->pixels);
    int rc = SDL_ConvertPixels(width, height, s->format->format, src, s->pitch, SDL_PIXELFORMAT_ARGB8888,
                               out.data(), width * 4);
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    return rc == 0;
}

} // namespace platform
