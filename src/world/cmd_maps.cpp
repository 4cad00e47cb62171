// Script commands on the current map: its size, tiles and passability on
// each layer, tile animation, header words, backdrops, the tileset, the
// current map's number, the text box on screen, the encounter countdown, and
// the formation and enemy records that battles read.
#include "data/records.h"
#include "gfx/tilemap.h"
#include "gfx/video.h"
#include "script/scriptcore.h"
#include "state/gamestate.h"
#include "state/session.h"
#include "util/arith.h"
#include "util/debuglog.h"
#include "world/cmdargs.h"
#include "world/map.h"
#include "world/party.h"
#include "world/preparemap.h"
#include "world/textbox.h"
#include "world/vehicle.h"
#include "world/walkabout.h"

#include <algorithm>
#include <array>

namespace {

constexpr int formationwords = 40;   // an 80-byte formation record

// Byte cell of a map grid (tiles or passability): element 0 width, 1 height,
// then the cells of each layer two to a word, low byte first.
template <size_t N> int gridbyte(const std::array<int32_t, N>& g, int x, int y, int layer)
{
    const int64_t w = g[0], h = g[1];
    const int64_t cell = (static_cast<int64_t>(layer) * h + y) * w + x;
    const int64_t e = 2 + cell / 2;
    if (e < 2 || e >= static_cast<int64_t>(N)) return 0;
    const int32_t word = g[static_cast<size_t>(e)];
    return (cell & 1) ? (word >> 8) & 255 : word & 255;
}
template <size_t N> void setgridbyte(std::array<int32_t, N>& g, int x, int y, int layer, int value)
{
    const int64_t w = g[0], h = g[1];
    const int64_t cell = (static_cast<int64_t>(layer) * h + y) * w + x;
    const int64_t e = 2 + cell / 2;
    if (e < 2 || e >= static_cast<int64_t>(N)) return;
    uint32_t word = static_cast<uint32_t>(g[static_cast<size_t>(e)]) & 0xFFFF;
    const uint32_t b = static_cast<uint32_t>(value) & 255;
    word = (cell & 1) ? (word & 0x00FF) | (b << 8) : (word & 0xFF00) | b;
    g[static_cast<size_t>(e)] = static_cast<int16_t>(static_cast<uint16_t>(word));
}

bool onmap(int x, int y, const char* what)
{
    if (x >= 0 && y >= 0 && x < mapwidth() && y < mapheight()) return true;
    debuglog(std::string(what) + ": tile " + std::to_string(x) + "," + std::to_string(y) + " is off the map");
    return false;
}

// A tile argument kept on the map: the last column and row are the limits.
int clamptile(int32_t v, int size) { return std::clamp(v, 0, std::max(size - 1, 0)); }

// Formation and enemy records: one word of record `rec` in a file of
// `words`-word records, read or written in place.
int32_t readword(const std::string& path, int words, int rec, int word)
{
    std::array<int32_t, enemywords> r{};
    readrecord(r.data(), words, path, words, rec);
    return r[static_cast<size_t>(word)];
}
void writeword(const std::string& path, int words, int rec, int word, int32_t value)
{
    std::array<int32_t, enemywords> r{};
    if (!readrecord(r.data(), words, path, words, rec)) {
        debuglog("record " + std::to_string(rec) + " of " + path + " is missing: not written");
        return;
    }
    r[static_cast<size_t>(word)] = static_cast<int16_t>(static_cast<uint16_t>(value & 0xFFFF));
    writerecord(r.data(), words, path, words, rec);
}

bool mapcommands(int32_t id)
{
    const int32_t a = cmdarg(0), b = cmdarg(1), c = cmdarg(2);
    switch (id) {
    case cmd::mapwidth: resultregister = mapwidth(); return true;
    case cmd::mapheight: resultregister = mapheight(); return true;
    case cmd::readmapblock: {
        const int layer = std::clamp(currentargc > 2 ? c : 0, 0, 2);
        resultregister = gridbyte(maptiles, clamptile(a, mapwidth()), clamptile(b, mapheight()), layer);
        return true;
    }
    case cmd::writemapblock: {
        const int layer = std::clamp(currentargc > 3 ? cmdarg(3) : 0, 0, 2);
        setgridbyte(maptiles, clamptile(a, mapwidth()), clamptile(b, mapheight()), layer, std::clamp(c, 0, 255));
        return true;
    }
    case cmd::readpassblock:
        if (onmap(a, b, "readpassblock")) resultregister = gridbyte(mappass, a, b, 0);
        return true;
    case cmd::writepassblock:
        if (onmap(a, b, "writepassblock")) setgridbyte(mappass, a, b, 0, std::clamp(c, 0, 255));
        return true;
    case cmd::loadtileset:
        // Left out, or below 0: the map's own tileset.
        loadpage(lumppath("til"), (currentargc < 1 || a < 0) ? gmap[mapword::tileset] : a, 3);
        for (auto& field : tileanimstate) field.fill(0);
        return true;
    case cmd::settileanimationoffset:
        if (a == 0 || a == 1) tileanimstate[0][static_cast<size_t>(a)] = ((b % 160) + 160) % 160;
        else debuglog("settileanimationoffset: pattern " + std::to_string(a) + " out of range");
        return true;
    case cmd::gettileanimationoffset:
        if (a == 0 || a == 1) resultregister = tileanimstate[0][static_cast<size_t>(a)];
        else debuglog("gettileanimationoffset: pattern " + std::to_string(a) + " out of range");
        return true;
    case cmd::animatedtile:
        if (a < 0 || a > 255) {
            debuglog("animatedtile: tile " + std::to_string(a) + " out of range");
        } else if (a < 160) {
            resultregister = a;
        } else {
            const int pattern = (a - 160) / 48;
            resultregister = wrapadd((a - 160) % 48, tileanimstate[0][static_cast<size_t>(pattern)]);
        }
        return true;
    case cmd::readmapword:
        if (a >= 0 && a <= 19) resultregister = gmap[static_cast<size_t>(a)];
        else debuglog("readmapword: word " + std::to_string(a) + " out of range");
        return true;
    case cmd::writemapword:
        if (a < 0 || a > 19) {
            debuglog("writemapword: word " + std::to_string(a) + " out of range");
            return true;
        }
        gmap[static_cast<size_t>(a)] = b;
        if (a == mapword::edge || (a == mapword::outside && gmap[mapword::edge] == 2))
            setoutside(gmap[mapword::edge] == 2 ? gmap[mapword::outside] : -1);
        return true;
    case cmd::showbackdrop:
        gen[genword::fullscreenpic] = std::clamp(wrapadd(a, 1), 0, std::max(gen.get(100), 0));
        refreshpage3();
        return true;
    case cmd::hidebackdrop:
        gen[genword::fullscreenpic] = 0;
        refreshpage3();
        return true;
    case cmd::dismountvehicle: forcedismount(); return true;
    case cmd::currentmap: resultregister = walk.currentmap; return true;
    case cmd::advancetextbox:
        if (textboxshowing()) closetextbox();
        return true;
    case cmd::resumerandomenemies:
    case cmd::resumeencounters:
        setbit(gen.words.data(), gen.size() - 1, genword::suspend, suspendbit::randomenemies, false);
        walk.encountercountdown = randomcountdown();
        return true;
    case cmd::readformationsong:
        resultregister = -1;
        if (a >= 0 && a < gen.get(37)) resultregister = readword(lumppath("for"), formationwords, a, 33);
        return true;
    case cmd::setformationbackdrop:
        if (a >= 0 && a < gen.get(37) && b >= 0 && b <= gen.get(172))
            writeword(lumppath("for"), formationwords, a, 32, b);
        else debuglog("setformationbackdrop: formation " + std::to_string(a) + " or backdrop " + std::to_string(b) + " out of range");
        return true;
    case cmd::readenemydata:
        resultregister = readword(workfile("dt1.tmp"), enemywords, std::clamp(a, 0, std::max(gen.get(36), 0)),
                                  std::clamp(b, 0, enemywords - 1));
        return true;
    case cmd::writeenemydata:
        writeword(workfile("dt1.tmp"), enemywords, std::clamp(a, 0, std::max(gen.get(36), 0)),
                  std::clamp(b, 0, enemywords - 1), c);
        return true;
    default: return false;
    }
}

// Before the main group, which used to take the encounter commands without
// drawing a new countdown.
CommandGroup reg(-10, mapcommands);

} // namespace
