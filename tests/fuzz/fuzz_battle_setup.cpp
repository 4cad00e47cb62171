// Battle set-up from arbitrary formation, enemy and attack bytes, then a
// bounded number of frames played without a screen.
#include "battle/battle.h"
#include "battle/attack.h"
#include "battle/battlestate.h"
#include "data/records.h"

#include "state/gamestate.h"
#include "state/random.h"
#include "state/session.h"

#include <filesystem>
#include <fstream>
#include <vector>

#include "fuzz/fuzzscratch.h"

namespace fs = std::filesystem;

namespace {
const fs::path& root()
{
    static const fuzzscratch::Dir dir("vdfuzzbattle");
    static const bool ready = [] {
        session.workingdir = dir.path.string();
        session.archinym = "fz";
        session.gamebase = dir.path.string() + "/fz";
        return true;
    }();
    (void)ready;
    return dir.path;
}

void writefile(const fs::path& p, const uint8_t* data, size_t size)
{
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fs::path& r = root();
    fuzzscratch::restoredebuglog();
    if (size < 8) return 0;
    // Header: formation number, party size, hero stat scale, options, and the
    // lengths of the formation and enemy parts; the rest is the attack part.
    const int formation = data[0] % 4;
    const int heroes = data[1] % 5;
    const int scale = 1 + data[2];
    const size_t forlen = std::min<size_t>(data[4] * 4u, size - 8);
    const size_t enemylen = std::min<size_t>(static_cast<size_t>(data[5]) * 8u, size - 8 - forlen);
    const uint8_t* body = data + 8;
    // Thousands of hits on a dozen targets reach nothing that a few do, but
    // take a hundred times as long: unless the party size byte is 251 or more
    // (rare, so that such inputs stay few), which lets them through as given
    // for a few frames (reaching the cut to the animation queue's room),
    // every enemy has at most 7 extra hits and every attack's first part at
    // most 7 hits, as do the heroes.
    const bool rawhits = data[1] >= 251;
    auto bounded = [rawhits](const uint8_t* from, size_t n, size_t recordbytes, size_t wordat) {
        std::vector<uint8_t> v(from, from + n);
        if (!rawhits)
            for (size_t at = wordat * 2; at + 1 < v.size(); at += recordbytes) {
                v[at] &= 7;
                v[at + 1] = 0;
            }
        return v;
    };
    writefile(r / "for.tmp", body, forlen);
    const auto enemies = bounded(body + forlen, enemylen, 2 * enemywords, enemyw::stats + bstat::extrahits);
    writefile(r / "dt1.tmp", enemies.data(), enemies.size());
    const uint8_t* rest = body + forlen + enemylen;
    const size_t restlen = size - 8 - forlen - enemylen;
    const auto attacks = bounded(rest, restlen, 2 * attackbasewords, atkword::hits);
    writefile(r / "fz.dt6", attacks.data(), attacks.size());
    writefile(r / "attack.bin", rest, restlen);
    writefile(r / "binsize.bin", data + 6, 2);

    allocatestate();
    gen.resize(199);
    gen[genword::options] = data[3];
    gen[63] = data[3] & 1 ? 50 : 0;
    for (int h = 0; h < 4; ++h) {
        partyslots[static_cast<size_t>(h)] = h < heroes ? 1 : 0;
        for (int k = 0; k < 12; ++k) {
            herostats[static_cast<size_t>(h)].cur[static_cast<size_t>(k)] = scale * (k + 1);
            if (k == bstat::extrahits && !rawhits) herostats[static_cast<size_t>(h)].cur[static_cast<size_t>(k)] = scale % 8;
            herostats[static_cast<size_t>(h)].max[static_cast<size_t>(k)] = scale * (k + 2);
        }
        battlemenus[static_cast<size_t>(h)][0] = 1 + (data[6] % 3);
    }
    seedrandom(data[7]);
    Battle b;
    setupbattle(b, formation, 0);
    // 150 frames (eight seconds of battle) give every fighter turns, deaths
    // and the end of most battles; more frames mostly fill gauges.
    const int frames = rawhits ? 12 : 150;
    for (int frame = 1; frame <= frames; ++frame) {
        BattleFrameInput in;
        in.now = frame * 0.055;
        in.menu = in.run = (data[3] & 2) != 0;
        if (!battleframe(b, in)) break;
        if (b.heromenu >= 0) herocommand(b, b.heromenu, battlemenus[static_cast<size_t>(b.heromenu)][0], {});
    }
    fuzzscratch::restoredebuglog();
    return 0;
}
