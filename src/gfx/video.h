// Video pages, the palette and fades, clip and solid drawing, page files, the
// screenshot and frame pacing. Pages are 320 x 200 bytes of palette indices.
#pragma once

#include "state/gamestate.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

constexpr int pagewidth = 320, pageheight = 200, pagebytes = 64000;
using Page = std::array<uint8_t, pagebytes>;

// The four pages (0..3). Valid between initgraphics and closegraphics.
Page& vpage(int page);

void initgraphics();
void closegraphics();
void copypage(int source, int dest);
void clearpage(int page);
void setvispage(int page);

// Palette and fades.
extern std::array<Rgb, 256> screenpalette;
extern bool fadedin;
void setpalette(const std::array<Rgb, 256>& palette);
void fadetocolor(int r, int g, int b);
void fadetopalette(const std::array<Rgb, 256>& palette);
void fadein();
void fadeout(int r, int g, int b);

// The page most recently named by a primitive; sprite blits and byte-record
// loads into a page draw on it.
int currentpage();
// Names a page as the current one and returns it (the page that absorbs
// drawing when the number is not 0..3).
Page& usepage(int page);

// Every upload of the screen palette (setpalette and each fade step) is also
// handed to this observer when one is set; tests count the fade steps with it.
void setpaletteobserver(std::function<void(const std::array<Rgb, 256>&)> observer);

// Clip and solid drawing.
struct ClipRect {
    int left = 0, top = 0, right = 319, bottom = 199;
};
const ClipRect& cliprect();
void setclip(int left = 0, int top = 0, int right = 319, int bottom = 199);
void putpixel(int x, int y, int colour, int page);
int readpixel(int x, int y, int page);
void rectangle(int x, int y, int w, int h, int colour, int page);
void fuzzyrect(int x, int y, int w, int h, int colour, int page);
void drawbox(int x, int y, int w, int h, int colour, int page);

// Page files (four-plane layout) and the screenshot.
void loadpage(const std::string& path, int index, int page);
void savepage(const std::string& path, int index, int page);
bool screenshot(const std::string& path, int page, const std::array<Rgb, 256>& palette);

// Frame pacing. dowait ends a frame (see state/runopts.h).
void setwait(int ms);
void dowait();
