// Hero and item records from outside as the party uses them: heroes join
// (addhero, which names the hero when the record asks), are named again on
// the naming screen driven by keys from the input, the hero and item tag
// tables are read and kept up to date, and items go in and out of the
// inventory with their slot texts rebuilt from the item names.
// Parts: parameters, ".dt0", ".itm", ".stt", keys for the naming screen.
#include "state/gamestate.h"
#include "world/herojoin.h"
#include "screens/naming.h"
#include "state/runopts.h"
#include "gfx/input.h"
#include "gfx/replay.h"
#include "gfx/video.h"
#include "platform/platform.h"
#include "world/autotags.h"
#include "world/inventory.h"

#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzzscratch.h"

namespace {

// The naming screens read their keys by frames from an input log: the
// input's key bytes, one frame each, then Enter pressed alone again and
// again, which ends each screen that is still open (at most five open).
void writekeys(const fuzzscratch::Game& game, std::string_view keys)
{
    std::string log = std::string(inputlogheader) + "\n";
    long frame = 1;
    for (unsigned char k : keys.substr(0, 48))
        log += std::to_string(frame++) + (k & 127 ? " " + std::to_string(k & 127) : std::string()) + "\n";
    for (int i = 0; i < 16; ++i) {
        log += std::to_string(frame++) + "\n";
        log += std::to_string(frame++) + " 28\n";
    }
    fuzzscratch::replaykeys(game, log);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        platform::setheadless(true);
        return true;
    }();
    (void)ready;
    const auto& game = fuzzscratch::newgame();
    const fuzzscratch::EndOfInput end;
    auto parts = fuzzscratch::split(data, size, 5);
    fuzzscratch::Words p{parts[0]};
    game.lump("dt0", parts[1]);
    game.lump("itm", parts[2]);
    game.lump("stt", parts[3]);
    gen.resize(GenData::maxwords);
    defaultkeymap();
    buildcharmap();
    writekeys(game, parts[4]);
    fadedin = true;   // a hero joins on the map, which is shown: no fade around the naming screen

    // The tag tables read every hero and item record: on the inputs that ask,
    // so that the tags' other path (tables never read) runs too.
    if (p.byte() & 1) loadtagtables();
    for (int i = 0; i < 4; ++i) {
        const int hero = p.byte() % (maxheroes + 2), slot = p.byte() % (partysize + 1);
        addhero(hero, slot);
    }
    namehero(p.byte() % 5);
    for (int i = 0; i < 6; ++i) {
        const int item = p.next(), count = p.next();
        if (count >= 0) additem(item, count);
        else removeitem(item, -count);
    }
    updateherotags();
    updateitemtags();
    for (int s = 0; s < inventorysize; ++s) {
        if (!inventory[s].used) continue;
        rebuildslottext(s);
        if (inventory[s].text.size() != 11) std::abort();
    }
    fuzzscratch::stopkeys();
    return 0;
}
