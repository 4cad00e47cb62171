// The window service on SDL2, and its headless twin. A page is expanded
// through the colour table into a 320 x 200 streaming texture and drawn
// scaled by the integer zoom with nearest-neighbour sampling, placed at the
// picture offset and, in full screen, centred with its scale kept.
#include "platform/display.h"
#include "platform/input.h"
#include "platform/platform.h"
#include "platform/sdl_internal.h"

#include <SDL.h>

#include <algorithm>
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
constexpr uint32_t videosubsystems = SDL_INIT_VIDEO | SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER;

struct Window {
    bool open = false;
    bool sdl = false;          // false: the headless display
    WindowShape shape;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    std::vector<uint8_t> page;             // the last presented page, empty before the first
    std::array<uint32_t, 256> colours{};
    RawMouse scripted;
};

Window w;

// Where the window's own area lies inside the drawable output: at 0, 0 in a
// window, centred in desktop full screen.
void windoworigin(int& ox, int& oy)
{
    ox = oy = 0;
    if (!w.renderer) return;
    int ow = 0, oh = 0;
    if (SDL_GetRendererOutputSize(w.renderer, &ow, &oh) != 0) return;
    ox = std::max(0, (ow - w.shape.width) / 2);
    oy = std::max(0, (oh - w.shape.height) / 2);
}

bool renderersettled()
{
    int ow = 0, oh = 0;
    SDL_Rect vp{};
    if (SDL_GetRendererOutputSize(w.renderer, &ow, &oh) != 0) return true;
    SDL_RenderSetViewport(w.renderer, nullptr);
    SDL_RenderGetViewport(w.renderer, &vp);
    return vp.w == ow && vp.h == oh;
}

void filltexture()
{
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(w.texture, nullptr, &pixels, &pitch) != 0) return;
    const uint8_t* src = w.page.data();
    for (int y = 0; y < srch; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + static_cast<ptrdiff_t>(y) * pitch);
        for (int x = 0; x < srcw; ++x) row[x] = w.colours[src[x]];
        src += srcw;
    }
    SDL_UnlockTexture(w.texture);
}

// Draws the kept picture into the back buffer; the rows above and below the
// picture stay black.
void renderpicture()
{
    // The output may have just changed size (full screen); draw on all of it.
    SDL_RenderSetViewport(w.renderer, nullptr);
    SDL_SetRenderDrawColor(w.renderer, 0, 0, 0, 255);
    SDL_RenderClear(w.renderer);
    if (w.page.empty()) return;
    int ox = 0, oy = 0;
    windoworigin(ox, oy);
    SDL_Rect dst{ox, oy + w.shape.offset, srcw * w.shape.zoom, srch * w.shape.zoom};
    SDL_RenderCopy(w.renderer, w.texture, nullptr, &dst);
}

void show()
{
    if (!w.sdl || !w.renderer) return;
    if (!w.page.empty()) filltexture();
    renderpicture();
    SDL_RenderPresent(w.renderer);
}

void destroy()
{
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
    if (headless()) {
        w.open = true;
        w.sdl = false;
        return true;
    }
    [[maybe_unused]] IgnoreSystemLeaks ignore;
    if (SDL_InitSubSystem(videosubsystems) != 0) {
        if (why) *why = std::string("no display could be opened (") + SDL_GetError() + ")";
        return false;
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    Uint32 flags = shape.windowed ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP;
    w.window = SDL_CreateWindow(caption.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                w.shape.width, w.shape.height, flags);
    if (w.window) w.renderer = SDL_CreateRenderer(w.window, -1, 0);
    if (w.renderer) {
        w.texture = SDL_CreateTexture(w.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, srcw, srch);
    }
    if (!w.texture) {
        if (why) *why = std::string("no window could be opened (") + SDL_GetError() + ")";
        destroy();
        SDL_QuitSubSystem(videosubsystems);
        return false;
    }
    SDL_ShowCursor(SDL_DISABLE);
    w.open = true;
    w.sdl = true;
    openjoysticks();
    SDL_SetRenderDrawColor(w.renderer, 0, 0, 0, 255);
    SDL_RenderClear(w.renderer);
    SDL_RenderPresent(w.renderer);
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

void setwindowmode(bool windowed)
{
    w.shape.windowed = windowed;
    if (!w.sdl || !w.window) return;
    SDL_SetWindowFullscreen(w.window, windowed ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    if (windowed) SDL_SetWindowSize(w.window, w.shape.width, w.shape.height);
    // The renderer learns the new size from the window system's answer, which
    // comes a moment later; drawing before it would place the picture wrongly.
    for (int i = 0; i < 100 && !renderersettled(); ++i) {
        SDL_PumpEvents();
        if (!renderersettled()) SDL_Delay(5);
    }
    show();
}

void setcaption(const std::string& text)
{
    if (w.sdl && w.window) SDL_SetWindowTitle(w.window, text.c_str());
}

void presentpixels(const uint8_t* page, const std::array<uint32_t, 256>& colours)
{
    if (!page) return;
    w.page.assign(page, page + srcw * srch);
    w.colours = colours;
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
    int ox = 0, oy = 0;
    windoworigin(ox, oy);
    x -= ox;
    y -= oy;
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
    int ox = 0, oy = 0;
    windoworigin(ox, oy);
    SDL_WarpMouseInWindow(w.window, x + ox, y + oy);
}

void setscriptedmouse(const RawMouse& m) { w.scripted = m; }

// The SDL side keeps the wheel in the same record the headless side scripts.
void addwheel(int dy) { w.scripted.wheel += dy; }
bool sdlactive() { return w.sdl && w.window; }
void reshow() { show(); }

bool readwindowpixels(std::vector<uint32_t>& out, int& width, int& height)
{
    if (!w.sdl || !w.renderer) return false;
    if (!w.page.empty()) filltexture();
    renderpicture();
    int ox = 0, oy = 0;
    windoworigin(ox, oy);
    width = w.shape.width;
    height = w.shape.height;
    out.assign(static_cast<size_t>(width) * height, 0);
    SDL_Rect r{ox, oy, width, height};
    int rc = SDL_RenderReadPixels(w.renderer, &r, SDL_PIXELFORMAT_ARGB8888, out.data(), width * 4);
    SDL_RenderPresent(w.renderer);
    return rc == 0;
}

} // namespace platform
