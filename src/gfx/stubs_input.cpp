// PLACEHOLDER: input and display entry points until the back end exists.
#include "gfx/input.h"
#include "gfx/text.h"
#include "gfx/video.h"
#include "core/runopts.h"
#include "platform/platform.h"
#include "gfx/display.h"

// Answers input and display calls without a device: keys read as up, the display reports success,
// and just the plain arguments are kept between calls.
void setkeys() {}
int keyval(int) { return 0; }
int getkey()
{
    // No exit of its own: each pass sleeps 55 ms and ends a frame, so no key is returned.
    for (;;) {
        platform::sleepms(55);
        endframe();
    }
}
void readcontrols() {}

namespace { std::vector<std::string> plainargs; }
void parsecommandline(const std::vector<std::string>& args)
{
    plainargs.clear();
    // An option's value is not skipped: "--x 5 a" keeps "5" and "a".
    for (auto& a : args) if (!a.empty() && a[0] != '-' && plainargs.size() < 8) plainargs.push_back(a);
}
int argumentcount() { return static_cast<int>(plainargs.size()); }
std::string argument(int n) { return (n >= 1 && n <= argumentcount()) ? plainargs[n - 1] : std::string(); }
void setdisplayoption(const std::string&, int) {}
void setwindowed(bool) {}
void togglewindowed() {}
bool startdisplay(std::string*) { return true; }
void stopdisplay() {}
void presentpage(const uint8_t*) {}
void uploadpalette(const std::array<Rgb, 256>&) {}
void setwindowtitle(const std::string&) {}
