// Palette loaders on arbitrary palettes.bin, .pal and defpal files.
#include "data/palette.h"
#include "state/session.h"
#include "util/errors.h"

#include "fuzz/fuzzscratch.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    namespace fs = std::filesystem;
    static const fuzzscratch::Dir scratch("vdfuzzpal");
    static const fs::path dir = [] {
        const fs::path& d = scratch.path;
        session.workingdir = d.string();
        session.archinym = "f";
        session.gamebase = (d / "f").string();
        setfatalerrorkeysource([] { return 57; });   // go on past the fatal-error screen
        return d;
    }();
    if (size < 2) return 0;
    int n = static_cast<int8_t>(data[0]);
    int which = data[1] % 3;
    const char* names[] = {"palettes.bin", "f.pal", "defpal4.bin"};
    for (auto* name : names) fs::remove(dir / name);
    if (std::FILE* f = std::fopen((dir / names[which]).c_str(), "wb")) {
        std::fwrite(data + 2, 1, size - 2, f);
        std::fclose(f);
    }
    std::array<Rgb, 256> pal{};
    if (which == 0) loadpalette(pal, n);
    std::array<int32_t, 16> slots{};
    loadpal16(slots.data(), 16, n & 1, n, 4, n);
    defaultpalette(4, n);
    return 0;
}
