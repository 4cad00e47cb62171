// PLACEHOLDER: font, palette and version-check entry points until they exist.
#include "data/font.h"
#include "data/palette.h"
#include "data/versioncheck.h"

// Gives the font, palette, text-box and version calls bodies that draw and load nothing; tables
// are zeroed or left alone.
void builtinfont(std::array<int32_t, 1025>& f) { f.fill(0); }
void loadfont(std::array<int32_t, 1025>&) {}
void defaultinterfacecolours(std::array<int32_t, 48>& t) { t.fill(0); }
// Returns the caller's default text, so labels still appear.
std::string readglobaltext(int, const std::string& d, int) { return d; }
void centerbox(int, int, int, int, int, int) {}
void centerfuz(int, int, int, int, int, int) {}
void loadpalette(std::array<Rgb, 256>&, int) {}
void loadpal16(int32_t*, int, int, int, int, int) {}
int defaultpalette(int, int) { return 0; }
void provisionalpalette(std::array<Rgb, 256>&) {}
void checkversion(int) {}
