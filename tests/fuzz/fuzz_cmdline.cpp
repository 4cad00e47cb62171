// The display options of the command line: arguments separated by NUL bytes.
#include "gfx/display.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Resets the display settings, parses the arguments cut from the input, then traps unless zoom,
// depth, width and argument count stay within their limits.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // One empty string up front keeps args.back() valid from the first byte; the bytes a, NUL,
    // NUL, b give "a", "" and "b".
    std::vector<std::string> args(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) args.emplace_back();
        else args.back() += static_cast<char>(data[i]);
    }
    resetdisplay();
    parsecommandline(args);
    const DisplaySettings& s = displaysettings();
    bool sane = (s.zoom >= 1 && s.zoom <= 3) && (s.depth == 8 || s.depth == 24 || s.depth == 32) &&
                argumentcount() <= 8 && s.width == 320 * s.zoom;
    if (!sane) __builtin_trap();
    for (int n = 0; n <= argumentcount() + 1; ++n) (void)argument(n);
    return 0;
}
