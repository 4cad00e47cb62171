// Battle set-up from arbitrary formation, enemy and attack bytes, then a
// bounded number of frames played without a screen.
#include "battle/battle.h"

#include "state/gamestate.h"
#include "state/random.h"
#include "state/session.h"

#include <filesystem>
#include <fstream>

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
    writefile(r / "for.tmp", body, forlen);
    writefile(r / "dt1.tmp", body + forlen, enemylen);
    const uint8_t* rest = body + forlen + enemylen;
    const size_t restlen = size - 8 - forlen - enemylen;
    writefile(r / "fz.dt6", rest, restlen);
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
            herostats[static_cast<size_t>(h)].max[static_cast<size_t>(k)] = scale * (k + 2);
        }
        battlemenus[static_cast<size_t>(h)][0] = 1 + (data[6] % 3);
    }
    seedrandom(data[7]);
    Battle b;
    setupbattle(b, formation, 0);
    for (int frame = 1; frame <= 600; ++frame) {
        BattleFrameInput in;
        in.now = frame * 0.055;
        in.menu = in.run = (data[3] & 2) != 0;
        if (!battleframe(b, in)) break;
        if (b.heromenu >= 0) herocommand(b, b.heromenu, battlemenus[static_cast<size_t>(b.heromenu)][0], {});
    }
    fuzzscratch::restoredebuglog();
    return 0;
}
