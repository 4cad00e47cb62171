// resolvehit and the hits around it on arbitrary fighters and attack
// records, then a bounded number of turns with that attack for everyone.
#include "battle/battle.h"

#include "state/gamestate.h"
#include "state/random.h"
#include "state/session.h"

#include <filesystem>

#include "fuzz/fuzzscratch.h"

namespace {
void setup()
{
    static const fuzzscratch::Dir dir("vdfuzzhit");
    static const bool ready = [] {
        session.workingdir = dir.path.string();
        session.archinym = "fz";
        session.gamebase = dir.path.string() + "/fz";
        return true;
    }();
    (void)ready;
}

struct Reader {
    const uint8_t* p;
    size_t n;
    int32_t word()
    {
        if (n < 2) return 0;
        int32_t v = static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
        p += 2;
        n -= 2;
        return v;
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    setup();
    fuzzscratch::restoredebuglog();
    Reader in{data, size};
    allocatestate();
    gen.resize(199);
    gen[63] = in.word();
    gen[genword::options] = in.word();
    seedrandom(static_cast<uint32_t>(in.word()));
    for (int h = 0; h < 4; ++h) partyslots[static_cast<size_t>(h)] = in.word() & 1;

    Battle b;
    for (int f = 0; f < fighters; ++f) {
        b.sprite[static_cast<size_t>(f)].v = 1;
        b.sprite[static_cast<size_t>(f)].width = b.sprite[static_cast<size_t>(f)].height = 34;
        b.sprite[static_cast<size_t>(f)].untargetable = f >= firstenemy && (in.word() & 1);
        if (f >= firstenemy) b.formation[static_cast<size_t>(4 * (f - firstenemy))] = 1;
        for (int k = 0; k < bstat::count; ++k) {
            b.stats.cur(f, k) = in.word();
            b.stats.max(f, k) = in.word();
        }
        for (auto& w : b.bits[static_cast<size_t>(f)]) w = in.word() & 0xffff;
        for (int w = 0; w < 8; ++w) b.enemy[static_cast<size_t>(f % enemyslots)][static_cast<size_t>(79 + w)] = in.word();
    }
    Attack atk;
    atk.id = 0;
    atk.w.assign(101, 0);
    for (auto& w : atk.w) w = in.word();
    atk.w[atkword::chain] = atk.w[atkword::chain] & 1;   // a chain into itself
    b.attackcache[0] = atk;
    b.attack = atk;

    for (int a = 0; a < fighters; ++a)
        for (int t = 0; t < fighters; ++t) {
            b.attacker = a;
            b.firsttarget = true;
            applyhit(b, a, t);
        }
    b.attacker = -1;
    for (int f = 0; f < fighters; ++f) {
        b.queuedAttack[static_cast<size_t>(f)] = 1;
        b.delay[static_cast<size_t>(f)] = 0;
        autotarget(b, f, atk);
    }
    for (int frame = 1; frame <= 300; ++frame) {
        BattleFrameInput fi;
        fi.now = frame * 0.055;
        if (!battleframe(b, fi)) break;
        if (b.heromenu >= 0) herocommand(b, b.heromenu, 1, {});
        for (int e = firstenemy; e < fighters; ++e)
            if (b.ready[static_cast<size_t>(e)]) b.queuedAttack[static_cast<size_t>(e)] = 1;
    }
    fuzzscratch::restoredebuglog();
    return 0;
}
