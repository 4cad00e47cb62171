// resolvehit and the hits around it on arbitrary fighters and attack
// records, then a bounded number of turns with that attack for everyone.
// Words: general word 63, the options, the random seed, four party words
// (bit 0 fills the slot; a high byte 0x7f in the first lets the hit counts
// through as given), then per fighter untargetable, the stats (current and most), the
// bits and eight enemy words, then the attack's 101 words.
#include "battle/battle.h"

#include "state/gamestate.h"
#include "state/random.h"
#include "state/session.h"

#include <algorithm>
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
    // The party words: bit 0 fills the slot; a first word whose high byte is
    // 0x7f lets the hit counts through as given (see below). Such an input
    // plays thousands of hits: a rare pattern keeps them few in the corpus.
    bool rawhits = false;
    for (int h = 0; h < 4; ++h) {
        const int32_t w = in.word();
        partyslots[static_cast<size_t>(h)] = w & 1;
        if (h == 0) rawhits = (w & 0xff00) == 0x7f00;
    }

    constexpr int hitmask = 3;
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
    // Thousands of hits on a dozen targets reach nothing that a few do, but
    // take a hundred times as long: unless the input asks for them as given
    // (which reaches the cut to the queue's room), an attack has at most 3
    // hits and a fighter at most 3 extra hits, before and after every frame.
    if (!rawhits) {
        atk.w[atkword::hits] &= hitmask;
        for (int f = 0; f < fighters; ++f) b.stats.cur(f, bstat::extrahits) &= hitmask;
    }
    b.attackcache[0] = atk;
    b.attack = atk;

    // Every fighter hits itself, its neighbour and two more, so that every
    // fighter is hit by four and every pair of sides meets: hero on hero,
    // hero on enemy, enemy on hero, enemy on enemy.
    for (int a = 0; a < fighters; ++a)
        for (int step : {0, 1, 4, 7}) {
            const int t = (a + step) % fighters;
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
    // 24 frames give every fighter several turns; an input with its hits as
    // given plays three: the first queues an attack, the second plays it,
    // which is where the cut happens.
    const int frames = rawhits ? 3 : 24;
    for (int frame = 1; frame <= frames; ++frame) {
        BattleFrameInput fi;
        fi.now = frame * 0.055;
        if (!battleframe(b, fi)) break;
        if (b.heromenu >= 0) herocommand(b, b.heromenu, 1, {});
        for (int e = firstenemy; e < fighters; ++e)
            if (b.ready[static_cast<size_t>(e)]) b.queuedAttack[static_cast<size_t>(e)] = 1;
        // An attack that raised a fighter's extra hits is kept to the bound too.
        if (!rawhits)
            for (int f = 0; f < fighters; ++f) b.stats.cur(f, bstat::extrahits) = std::clamp(b.stats.cur(f, bstat::extrahits), 0, hitmask);
    }
    fuzzscratch::restoredebuglog();
    return 0;
}
