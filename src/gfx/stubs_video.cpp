// PLACEHOLDER: video and text entry points until the video layer exists.
#include "gfx/input.h"
#include "gfx/text.h"
#include "gfx/video.h"
#include "core/runopts.h"
#include "platform/platform.h"

namespace {
// Zeroed at start and reached through vpage; here just copypage and clearpage change them, while
// the drawing calls leave them as they are.
std::array<Page, 4> pages{};
}
std::array<Rgb, 256> screenpalette{};
bool fadedin = false;
// The mask wraps page numbers onto 0-3, so 4 gives page 0 and -1 gives page 3, and the index stays
// inside the array.
Page& vpage(int page) { return pages[static_cast<size_t>(page & 3)]; }
void initgraphics() {}
void closegraphics() {}
void copypage(int s, int d) { vpage(d) = vpage(s); }
void clearpage(int p) { vpage(p).fill(0); }
void setvispage(int p) { vispage = p; }
void setpalette(const std::array<Rgb, 256>& p) { screenpalette = p; }
void fadetocolor(int, int, int) {}
// Takes effect at once, with no frames in between.
void fadetopalette(const std::array<Rgb, 256>& p) { screenpalette = p; }
void fadein() { fadedin = true; }
void fadeout(int, int, int) { fadedin = false; }
void setclip(int, int, int, int) {}
void putpixel(int, int, int, int) {}
int readpixel(int, int, int) { return 0; }
void rectangle(int, int, int, int, int, int) {}
void fuzzyrect(int, int, int, int, int, int) {}
void drawbox(int, int, int, int, int, int) {}
void loadpage(const std::string&, int, int) {}
void savepage(const std::string&, int, int) {}
bool screenshot(const std::string&, int, const std::array<Rgb, 256>&) { return false; }
void setwait(int) {}
void dowait() { endframe(); }
void setfont(const std::array<int32_t, 1025>&) {}
void textcolor(int, int) {}
void printstr(const std::string&, int, int, int) {}
void edgeprint(const std::string&, int, int, int, int) {}
// Half of 8 pixels a character: 3 characters around 160 start at 148. Nothing is clamped, so 50
// characters start at -40.
int centretextx(const std::string& t, int x) { return x - 4 * static_cast<int>(t.size()); }
std::string numtext(int64_t n) { return n >= 0 ? " " + std::to_string(n) : std::to_string(n); }
std::string padtext(const std::string& t, char pad, int w)
{
    // A negative width becomes 0 first, as the cast alone would make it huge and keep the whole
    // text. Width 2 cuts "abcd" to "ab".
    std::string s = t.substr(0, w < 0 ? 0 : static_cast<size_t>(w));
    while (static_cast<int>(s.size()) < w) s += pad;
    return s;
}
