// Palette loaders on arbitrary palettes.bin, the older ".mas" master palette,
// ".pal" and defpal files, in the scratch game directory. The second byte
// picks the file; the rest of the input is its contents.
#include "state/session.h"
#include "data/palette.h"

#include <array>
#include <cstdint>
#include <string_view>

#include "fuzz/fuzzscratch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto& game = fuzzscratch::newgame();
    if (size < 2) return 0;
    const int n = static_cast<int8_t>(data[0]);
    const int which = data[1] % 4;
    static const char* names[] = {"palettes.bin", "fz.pal", "defpal4.bin", "fz.mas"};
    game.file(names[which], std::string_view(reinterpret_cast<const char*>(data + 2), size - 2));
    std::array<Rgb, 256> pal{};
    // Without palettes.bin the master palette comes from ".mas".
    if (which == 0 || which == 3) loadpalette(pal, n);
    std::array<int32_t, 16> slots{};
    loadpal16(slots.data(), 16, n & 1, n, 4, n);
    defaultpalette(4, n);
    return 0;
}
