// Text box records from outside: a ".say" lump of any bytes, shown, revealed,
// answered and closed along its chain of next boxes.
#include "state/gamestate.h"
#include "state/session.h"
#include "world/textbox.h"
#include "world/walkabout.h"

#include <cstdint>
#include <fstream>
#include <string>

#include "fuzz/fuzzscratch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzscratch::newgame();
    gen.resize(GenData::maxwords);
    if (size < 2) return 0;
    int start = static_cast<int8_t>(data[0]);
    int cursor = data[1] & 1;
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
