// The window service: a real SDL2 window with a streaming texture, or, when
// headless, an in-memory display that keeps the last presented picture.
// Pages arrive as 320 x 200 palette indices with a 256-entry ARGB colour table.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct WindowShape {
    int width = 640, height = 400;   // the window's own size (unscaled border included)
    int zoom = 2;                    // page pixel -> zoom x zoom window pixels
    int offset = 0;                  // picture offset in window rows
    int depth = 8;                   // 8: the colours are the window's palette; 24, 32: the colour table
    bool windowed = true;
};
// The shape the last window (or headless display) was opened with; it stays
// readable after the window closes.
const WindowShape& openedshape();

// Opens the window (SDL video started on its own subsystem), or the headless
// display. False, with the reason, when no window can be opened.
bool openwindow(const WindowShape& shape, const std::string& caption, std::string* why);
void closewindow();
bool windowopen();
// Switches between a window and desktop full screen (picture kept at its
// integer scale and centred), then shows the last picture again.
void setwindowmode(bool windowed);
void setcaption(const std::string& text);

// Shows a page through the colour table (0xAARRGGBB entries) and keeps both.
void presentpixels(const uint8_t* page, const std::array<uint32_t, 256>& colours);
// Shows the kept page again through a new colour table (palette uploads).
void representpixels(const std::array<uint32_t, 256>& colours);
bool haspicture();
// The last presented page and colour table (both sides keep them).
const std::vector<uint8_t>& lastpage();
const std::array<uint32_t, 256>& lastcolours();

// Mouse in window coordinates (the full-screen margin already taken off).
struct RawMouse {
    int x = -1, y = -1;     // -1, -1 when the pointer is outside the window
    int wheel = 0;
    int buttons = -1;       // bit 0 left, 1 right, 2 middle; -1 no mouse
};
RawMouse rawmouse();
void warpmouse(int x, int y);
// Headless (tests): the mouse the in-memory display reports.
void setscriptedmouse(const RawMouse& m);

// How pages reach a real window: written zoomed into the window's own
// surface (the usual way), or through a streaming texture the renderer
// scales (also taken where the window system gives no surface). The wish is
// read when the window opens; presentpath() tells which one an open window
// uses.
enum class PresentPath { surface, texture };
void setpresentpath(PresentPath path);
PresentPath presentpath();

// Where the picture is drawn in the output (the window, or the whole screen
// in full screen): its top-left corner, its scale and the output's size.
struct PicturePlacement {
    int x = 0, y = 0, scale = 2;
    int outw = 640, outh = 400;
};
PicturePlacement pictureplacement();

// Reads the output's pixels as drawn (its whole size, 0xAARRGGBB) for tests
// and benchmarks. False when there is no real window.
bool readwindowpixels(std::vector<uint32_t>& out, int& width, int& height);

} // namespace platform
