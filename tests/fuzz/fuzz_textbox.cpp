// Text box records from outside: a ".say" lump of any bytes, shown, revealed,
// answered and closed along its chain of next boxes.
// Bytes: the first box (signed), options (bit 0: the answer cursor; bit 1:
// no palette file, so that a box adding a hero stops at the fatal-error
// screen of a missing palette), then the ".say" lump.
#include "gfxwriters.h"
#include "state/gamestate.h"
#include "state/session.h"
#include "world/textbox.h"
#include "world/walkabout.h"

#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>

#include "fuzz/fuzzscratch.h"

namespace {
// A box that adds a hero loads the party's walkabout palettes: a few fixed
// ones, so that the hero joins and the rest of the chain runs.
std::string_view palettes()
{
    static const Bytes b = [] {
        std::vector<Palette16> pals(4);
        for (size_t p = 0; p < pals.size(); ++p)
            for (size_t i = 0; i < 16; ++i) pals[p][i] = static_cast<uint8_t>(16 * p + i);
        return palfile(pals, true);
    }();
    return {reinterpret_cast<const char*>(b.data()), b.size()};
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto& game = fuzzscratch::newgame();
    const fuzzscratch::EndOfInput end;
    gen.resize(GenData::maxwords);
    if (size < 2) return 0;
    int start = static_cast<int8_t>(data[0]);
    int cursor = data[1] & 1;
    if (!(data[1] & 2)) game.lump("pal", palettes());
    std::ofstream(lumppath("say"), std::ios::binary).write(reinterpret_cast<const char*>(data + 2), static_cast<long>(size - 2));
    gen[39] = static_cast<int>((size - 2) / 400);
    settag(2, true);
    showtextbox(start);
    for (int box = 0; box < 20 && walk.box.showing > 0; ++box) {
        for (int f = 0; f < 8; ++f) drawtextbox(0);
        walk.box.choice.cursor = cursor;
        closetextbox();
    }
    return 0;
}
