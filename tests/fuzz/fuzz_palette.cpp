// Palette loaders on arbitrary palettes.bin, the older ".mas" master palette,
// ".pal" and defpal files, in the scratch game directory. The first byte is
// the palette number; the second picks the file (mod 4) and, when its top six
// bits are all set, leaves the other files missing (the fatal error of a
// missing ".pal"); else the 16-colour palettes come from a small fixed ".pal"
// of the newer layout when the input is not the ".pal". The rest of the
// input is the file's contents.
#include "state/session.h"
#include "data/palette.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzzscratch.h"

namespace {
// The newer ".pal": a header record (4444, the last palette) and palettes 0
// and 1, 8 words each.
const std::string& fixedpal()
{
    static const std::string bytes = [] {
        std::string b;
        auto word = [&b](int w) {
            b.push_back(static_cast<char>(w & 255));
            b.push_back(static_cast<char>((w >> 8) & 255));
        };
        word(4444);
        word(1);
        for (int i = 2; i < 8; ++i) word(0);
        for (int i = 0; i < 16; ++i) word(i * 0x0101 + 0x1020);
        return b;
    }();
    return bytes;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto& game = fuzzscratch::newgame();
    if (size < 2) return 0;
    const int n = static_cast<int8_t>(data[0]);
    const int which = data[1] % 4;
    const bool othersmissing = (data[1] & 0xfc) == 0xfc;
    static const char* names[] = {"palettes.bin", "fz.pal", "defpal4.bin", "fz.mas"};
    game.file(names[which], std::string_view(reinterpret_cast<const char*>(data + 2), size - 2));
    // A missing ".pal" stops at the fatal-error screen, whose drawing is the
    // same on every input: only the inputs that ask for it go there.
    if (which != 1 && !othersmissing) game.file("fz.pal", fixedpal());
    std::array<Rgb, 256> pal{};
    // Without palettes.bin the master palette comes from ".mas".
    if (which == 0 || which == 3) loadpalette(pal, n);
    std::array<int32_t, 16> slots{};
    loadpal16(slots.data(), 16, n & 1, n, 4, n);
    defaultpalette(4, n);
    return 0;
}
