// A battle of four heroes against eight enemies without a screen: in each
// round every living fighter plays one attack (spread over all foes, with a
// chance to chain into a second, and enemies that spawn a newcomer when they
// fall), then the gauge runs one frame. Timed against the 55 ms frame budget;
// the baseline, measured in the same run, copies the whole battle record once,
// so that the ratio shows what the rules cost over merely touching the data.
#include "battle/battle.h"
#include "battle/battlerecords.h"
#include "state/gamestate.h"
#include "state/random.h"
#include "state/session.h"

#include "battlejson.h"
#include "gamefixture.h"
#include "herorecord.h"
#include "item.h"
#include "recordwriter.h"

#include "world/herojoin.h"
#include "data/gendata.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using nlohmann::json;

static void writegame(const TempDir& dir)
{
    session.workingdir = dir.path.string();
    session.archinym = "bench";
    session.gamebase = (dir.path / "bench").string();
    json heroes = {{"heroes", json::array()}};
    for (int h = 0; h < 4; ++h)
        heroes["heroes"].push_back({{"name", "Hero" + std::to_string(h)}, {"level", 20},
                                    {"stats", {{"hp", {300, 9999}}, {"attack", {30, 900}}, {"aim", {20, 400}},
                                               {"speed", {40, 200}}, {"extrahits", {1, 3}}}}});
    json attacks = {{"attacks", {
        {{"name", "Sweep"}, {"targetsetting", "all"}, {"chain", {{"attack", 1}, {"chance", 50}}}},
        {{"name", "Jab"}, {"targetsetting", "spread"}},
        {{"name", "Burn"}, {"targetsetting", "all"}, {"bits", {{{"element", 2}}}}, {"chain", {{"attack", 1}, {"chance", 30}}}},
    }}};
    json enemy = {{"name", "Imp"}, {"stats", {{"hp", 120}, {"attack", 25}, {"aim", 20}, {"speed", 30}, {"defence", 10}}},
                  {"gold", 5}, {"experience", 7}, {"spawn", {{"ondeath", 0}, {"count", 1}}}, {"weak", {2}},
                  {"attacks", {{"normal", {2, 1}}, {"alone", {2}}}}};
    json enemies = {{"enemies", {enemy}}};
    json formation = {{"formations", json::array()}};
    json slots = json::array();
    for (int s = 0; s < 8; ++s) slots.push_back({{"enemy", 0}, {"x", 10 + 30 * (s % 2)}, {"y", 40 + 18 * s}});
    formation["formations"].push_back({{"enemies", slots}});
    writefilebytes(dir / "bench.dt0", makeherolump(heroes, "heroes"));
    writefilebytes(dir / "bench.itm", encodeitems(json{{"items", {{{"name", "Stick"}}}}}));
    writefilebytes(dir / "bench.dt1", encodeenemies(enemies, dir.path));
    auto [dt6, ext] = encodeattacks(attacks, dir.path, 120);
    writefilebytes(dir / "bench.dt6", dt6);
    writefilebytes(dir / "attack.bin", ext);
    writefilebytes(dir / "binsize.bin", binsizelump({120, 84, 32, 34}));
    writefilebytes(dir / "bench.for", encodeformations(formation).first);
    copyworkingrecords();
}

static double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// A fingerprint of what the rules leave in the record, folded over every
// round: a change that makes the rules faster must leave it as it was.
struct Fingerprint {
    uint64_t h = 1469598103934665603ull;
    void bytes(const void* p, size_t n)
    {
        const unsigned char* c = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) h = (h ^ c[i]) * 1099511628211ull;
    }
    template <typename T> void pod(const T& v) { bytes(&v, sizeof v); }
    void text(std::string_view s) { bytes(s.data(), s.size()); pod(s.size()); }
    void battle(const Battle& b)
    {
        pod(b.sprite); pod(b.stats.stat); pod(b.bits);
        for (const auto& n : b.name) text(n);
        pod(b.readyMeter); pod(b.ready); pod(b.queuedAttack); pod(b.delay); pod(b.targets);
        pod(b.revenge); pod(b.lastDamageTaken); pod(b.lastDamageDealt); pod(b.statusTick);
        for (const auto& t : b.harm) { text(t.text); pod(t.timer); pod(t.colour); pod(t.x); pod(t.y); }
        pod(b.dying); pod(b.frame); pod(b.fleeing); pod(b.hurtBy.row); pod(b.previousTargets.row);
        pod(b.enemy); pod(b.formation); pod(b.attack.id); bytes(b.attack.w.data(), b.attack.w.size() * 4);
        pod(b.elements); pod(b.hits); pod(b.outcome); pod(b.rewardgold); pod(b.rewardexp); pod(b.founditems);
        text(b.caption); pod(b.captiontime); pod(b.fleecounter); pod(b.cannotruntimer); pod(b.statusclock);
        pod(gold);
    }
};

static void playone(Battle& b, int f, int attack)
{
    b.attacker = f;
    b.attackid = attack;
    autotarget(b, f, battleattack(b, attack));
    // A chain without delay follows at once, as the frame loop would start it.
    for (int n = 0; n < 4 && b.attacker == f; ++n) {
        if (!beginattack(b)) break;
        playattackheadless(b);
    }
    b.attacker = -1;
}

// One timed round: every living fighter attacks, then the gauge runs one
// frame. Kept out of line so that a profiler can count it whole.
[[gnu::noinline]] static int playround(Battle& b, int r)
{
    int attacks = 0;
    for (int f = 0; f < fighters; ++f) {
        if (b.stats.cur(f, bstat::hp) <= 0) continue;
        playone(b, f, isherosprite(f) ? (r & 1 ? 0 : 2) : 2);
        ++attacks;
    }
    b.now = r * 0.055;
    runtimegauge(b);
    return attacks;
}

int main()
{
    TempDir dir;
    allocatestate();
    gen.resize(199);
    writegame(dir);
    for (int h = 0; h < 4; ++h) addhero(h + 1, h);
    seedrandom(7);
    Battle b;
    setupbattle(b, 0, 0);
    b.rewardgold = 0;

    using clock = std::chrono::steady_clock;
    const int rounds = 10000;
    std::vector<double> rules, base;
    std::vector<Battle> copy(1);
    int attacks = 0;
    Fingerprint print;
    for (int r = 0; r < rounds; ++r) {
        auto t0 = clock::now();
        attacks += playround(b, r);
        auto t1 = clock::now();
        copy[0] = b;
        auto t2 = clock::now();
        rules.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        base.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count());
        print.battle(b);
        // Keep the fight going: heroes are healed, and a formation that has
        // emptied is filled again.
        for (int h = 0; h < 4; ++h) b.stats.cur(h, bstat::hp) = b.stats.max(h, bstat::hp);
        if (b.outcome != 0) {
            b.outcome = 0;
            spawnenemies(b, 1, 8);
        }
    }
    const double mr = median(rules), mb = median(base);
    std::printf("battle round (4 heroes, 8 enemies, spreads, chains, spawns): median %.2f us over %d rounds (%d attacks)\n",
                mr, rounds, attacks);
    std::printf("state after every round: fingerprint %016llx (a faster rule must keep it)\n",
                static_cast<unsigned long long>(print.h));
    std::printf("baseline (copy the battle record): median %.2f us\n", mb);
    std::printf("ratio to baseline %.1f; ratio to the 55 ms frame budget %.6f (goal: at most 20 us a round)\n",
                mb > 0 ? mr / mb : 0.0, mr / 55000.0);
    return 0;
}
