// Shop records from outside, as a player meets them: a ".sho" and ".stf" of
// any bytes with a "binsize.bin" of any entry size, opened as a shop front
// and driven by keys from the input through the buy, hire, sell, inn, save
// and borrowed menu screens. The game around them is small and fixed (items,
// heroes, one of them in the party, pictures and the words for money and HP).
// Parts, cut at "--vd8<--": parameters, ".sho", ".stf", "binsize.bin", keys.
// Parameters: the shop (byte; 100 and more are no shop), gold (two words,
// low then high, 0 to 2^31 - 1), then three (item byte, count byte) pairs
// for the inventory.
// Keys: one byte a key (at most 40), each pressed alone for a frame, and let
// go for a frame before the same key again; byte mod 8 picks none, up,
// down, left, right, space, Escape or Enter.
// Seeds: corpus/fuzz_shop/kit_demo holds the demo's shops as the kit builds
// them (`vdkit unpack build/demo.rpg`, its .sho, .stf and binsize.bin),
// kit_fixture those of tests/fixtures/shops, each with keys that buy, sell,
// hire and stay; size0, size65535, short_records and negative_words are that
// fixture seed with stock entries of no size or 65535 bytes, records cut
// short, and every word of its four stock entries negative.
#include "gfx/input.h"
#include "gfx/replay.h"
#include "gfx/video.h"
#include "gfxwriters.h"
#include "herorecord.h"
#include "item.h"
#include "platform/platform.h"
#include "script/scriptengine.h"
#include "shop/shopscreens.h"
#include "state/gamestate.h"
#include "state/runopts.h"
#include "state/session.h"
#include "world/herojoin.h"
#include "world/inventory.h"
#include "world/walkabout.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzzscratch.h"

namespace {

struct Params {
    std::string_view bytes;
    size_t at = 0;
    int byte() { return at < bytes.size() ? static_cast<uint8_t>(bytes[at++]) : 0; }
    int word()
    {
        const int lo = byte();
        return static_cast<int16_t>(lo | byte() << 8);
    }
};

void writefile(const std::filesystem::path& p, std::string_view bytes)
{
    std::ofstream(p, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void writefile(const std::filesystem::path& p, const Bytes& bytes)
{
    writefile(p, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// The fixed part of the game, made once by the kit: eleven items (item 2
// is never sold, 6 to 8 are worn) and four heroes, enough for the stock of
// the demo's shops and the shop fixture's.
const Bytes& items()
{
    static const Bytes b = [] {
        nlohmann::json list = nlohmann::json::array();
        for (int i = 0; i < 11; ++i) {
            nlohmann::json it = {{"name", "Item" + std::to_string(i)}, {"value", 13 * i + 1},
                                 {"description", i % 2 ? "Heals a little, tastes of mud." : "Plain."}};
            if (i == 2) it["consumed"] = "keep";
            if (i >= 6 && i <= 8) it["equip"] = i == 6 ? "weapon" : i == 7 ? "body" : "head";
            list.push_back(it);
        }
        return encodeitems({{"items", list}});
    }();
    return b;
}

const Bytes& heroes()
{
    static const Bytes b = [] {
        nlohmann::json list = nlohmann::json::array();
        for (int h = 0; h < 4; ++h) list.push_back({{"name", "Hero" + std::to_string(h)}, {"level", h == 3 ? -1 : h + 1}, {"weapon", 5}});
        return makeherolump({{"heroes", list}}, "heroes");
    }();
    return b;
}

// Pictures, so that the hero preview, the walkabout party and the backdrop
// draw: one 16-colour palette, one hero and one walkabout set, a tileset.
struct Pictures {
    Bytes pal, pt0, pt4, til, stt;
};
const Pictures& pictures()
{
    static const Pictures p = [] {
        Pictures q;
        Palette16 pal{};
        for (int i = 0; i < 16; ++i) pal[static_cast<size_t>(i)] = static_cast<uint8_t>(16 * i + 1);
        q.pal = palfile({pal}, true);
        std::vector<uint8_t> hero(32 * 8 * 40), walk(20 * 8 * 20), tiles(320 * 200);
        for (size_t i = 0; i < hero.size(); ++i) hero[i] = static_cast<uint8_t>(i * 7 % 16);
        for (size_t i = 0; i < walk.size(); ++i) walk[i] = static_cast<uint8_t>(i * 5 % 16);
        for (size_t i = 0; i < tiles.size(); ++i) tiles[i] = static_cast<uint8_t>(i % 251);
        q.pt0 = spriterecord(hero, 32, 40, 8);
        q.pt4 = spriterecord(walk, 20, 20, 8);
        // Only the start of the tileset page: the shop redraws its backdrop
        // after every service, and a whole page (64000 bytes written, read and
        // unpacked each time) would cost more than the shop; a short page
        // loads the pixels it holds, through the same code.
        q.til = pageimage(tiles);
        q.til.resize(1600);
        q.stt = globaltexts({"HP", "MP", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "",
                             "", "", "Head", "Body", "Arms", "Legs", "", "", "", "Gold"});
        return q;
    }();
    return p;
}

// Keys by frame from the input (by name: "1" would be the key 1), then
// Escape pressed again and again, which ends every screen that is still
// open (the deepest nesting is four).
void writekeys(const fuzzscratch::Game& game, std::string_view keys)
{
    static constexpr int codes[8] = {0, 72, 80, 75, 77, 57, 1, 28};
    std::string log = std::string(inputlogheader) + "\n";
    long frame = 1;
    int last = 0;
    for (unsigned char k : keys.substr(0, 40)) {
        const int c = codes[k % 8];
        // A key is let go for a frame only before it is pressed again: a
        // different key pressed the next frame is a new press all the same.
        if (c != 0 && c == last) log += std::to_string(frame++) + "\n";
        log += std::to_string(frame++) + (c ? " " + keyname(c) : std::string()) + "\n";
        last = c;
    }
    log += std::to_string(frame++) + "\n";
    for (int i = 0; i < 8; ++i) {
        log += std::to_string(frame++) + " " + keyname(1) + "\n";
        log += std::to_string(frame++) + "\n";
    }
    fuzzscratch::replaykeys(game, log);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        platform::setheadless(true);
        initgraphics();
        return true;
    }();
    (void)ready;
    const auto& game = fuzzscratch::newgame();
    const fuzzscratch::EndOfInput end;
    const auto& dir = game.dir;
    gen.resize(GenData::maxwords);
    defaultkeymap();

    auto parts = fuzzscratch::split(data, size, 5);
    writefile(dir.path / "fz.sho", parts[1]);
    writefile(dir.path / "fz.stf", parts[2]);
    writefile(dir.path / "binsize.bin", parts[3]);
    writefile(dir.path / "fz.itm", items());
    writefile(dir.path / "fz.dt0", heroes());
    const Pictures& pics = pictures();
    writefile(dir.path / "fz.pal", pics.pal);
    writefile(dir.path / "fz.pt0", pics.pt0);
    writefile(dir.path / "fz.pt4", pics.pt4);
    writefile(dir.path / "fz.til", pics.til);
    writefile(dir.path / "fz.stt", pics.stt);
    writekeys(game, parts[4]);
    fadedin = true;

    Params p{parts[0]};
    const int shop = p.byte() % 104;
    const int lo = p.word() & 0xFFFF;
    gold = static_cast<int32_t>((static_cast<uint32_t>(p.word()) << 16 | static_cast<uint32_t>(lo)) & 0x7FFFFFFFu);
    addhero(1, 0);
    for (int i = 0; i < 3; ++i) {
        const int item = p.byte() % 12, count = p.byte();
        additem(item, count);   // item 11 does not exist
    }
    int fadein = 0;
    shopfront(shop, fadein);
    // Whatever the shop did, gold keeps to its range and the stock to what
    // a saved game holds.
    if (gold < 0) std::abort();
    for (const auto& s : shopstock)
        for (int32_t r : s)
            if (r > 32767 || r < -32768) std::abort();
    fuzzscratch::stopkeys();
    return 0;
}
