// The whole battle frame on screen, headless and uncapped: four heroes and
// eight enemies with their pictures, a backdrop, and a hero's attack of 8
// hits on every enemy running with its caption and damage numbers, started
// again whenever it ends. Each frame is the rules' frame with the screen's
// animation, poses, drawing and interface. The figures are the median frame
// cost and its ratio to the 55 ms frame budget; the baseline, measured in the
// same run, is the frame's floor: copying the backdrop onto the drawing page.
#include "battle/battle.h"
#include "battle/battlescreen.h"
#include "battle/battleview.h"
#include "gfx/video.h"
#include "platform/platform.h"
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
using clk = std::chrono::steady_clock;

static void writegame(const TempDir& dir)
{
    session.workingdir = dir.path.string();
    session.archinym = "bench";
    session.gamebase = (dir.path / "bench").string();
    json heroes = {{"heroes", json::array()}};
    for (int h = 0; h < 4; ++h)
        heroes["heroes"].push_back({{"name", "Hero" + std::to_string(h)}, {"level", 20},
                                    {"stats", {{"hp", {300, 9999}}, {"attack", {30, 900}}, {"aim", {20, 400}},
                                               {"speed", {1, 1}}}}});
    json attacks = {{"attacks", {
        {{"name", "Storm"}, {"targetsetting", "all"}, {"hits", 8}, {"bits", {"exacthits"}}, {"pattern", 1}, {"motion", 0},
         {"caption", {{"text", "Storm of blades"}, {"time", 0}}}},
    }}};
    json enemy = {{"name", "Imp"}, {"stats", {{"hp", 30000}, {"speed", 0}}}, {"size", "medium"}};
    json enemies = {{"enemies", {enemy}}};
    json slots = json::array();
    for (int s = 0; s < 8; ++s) slots.push_back({{"enemy", 0}, {"x", 10 + 60 * (s % 2)}, {"y", 20 + 18 * s}});
    json formation = {{"formations", {{{"enemies", slots}}}}};
    writefilebytes(dir / "bench.dt0", makeherolump(heroes, "heroes"));
    writefilebytes(dir / "bench.itm", encodeitems(json{{"items", {{{"name", "Stick"}}}}}));
    writefilebytes(dir / "bench.dt1", encodeenemies(enemies, dir.path));
    auto [dt6, ext] = encodeattacks(attacks, dir.path, 120);
    writefilebytes(dir / "bench.dt6", dt6);
    writefilebytes(dir / "attack.bin", ext);
    writefilebytes(dir / "binsize.bin", binsizelump({120, 84, 32, 34}));
    writefilebytes(dir / "bench.for", encodeformations(formation).first);
    writefilebytes(dir / "bench.pal", wordrecordfile({{4444, 0}, {0x0201, 0x0403, 0x0605, 0x0807}}, 8));
    copyworkingrecords();
}

static double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

int main()
{
    TempDir dir(true);
    platform::setheadless(true);
    allocatestate();
    gen.resize(199);
    initgraphics();
    writegame(dir);
    for (int h = 0; h < 4; ++h) addhero(h + 1, h);
    seedrandom(7);

    static Battle b;
    setupbattle(b, 0, 0);
    preparebattlescreen(b);
    // Pictures of our own: every staged byte set, so that every sprite draws.
    Page& p3 = vpage(3);
    for (size_t i = 0; i < p3.size(); ++i) p3[i] = static_cast<uint8_t>(0x11 * (1 + i % 15));
    for (int s = 0; s < enemyslots; ++s) bview.loadedenemy[static_cast<size_t>(s)] = b.formation[static_cast<size_t>(4 * s)];

    const int frames = 3000;
    std::vector<double> cost, floor;
    cost.reserve(frames);
    int attacks = 0;
    // Folded over every drawn page, outside the timing: a change meant only to
    // make the frame faster must leave it as it was.
    uint64_t sum = 1469598103934665603ull, last = 0;
    for (int f = 0; f < frames; ++f) {
        if (b.attacker < 0) {
            b.attacker = 0;
            b.attackid = 0;
            b.animationbuilt = false;
            b.targets[0].fill(-1);
            for (int k = 0; k < 8; ++k) b.targets[0][static_cast<size_t>(k)] = firstenemy + k;
            ++attacks;
        }
        BattleFrameInput in;
        in.now = f * 0.055;
        auto t0 = clk::now();
        battleframe(b, in);
        auto t1 = clk::now();
        {
            const Page& pg = vpage(drawpage);
            uint64_t h = 1469598103934665603ull;
            for (uint8_t byte : pg) h = (h ^ byte) * 1099511628211ull;
            last = h;
            sum = (sum ^ h) * 1099511628211ull;
        }
        auto t1b = clk::now();
        copypage(2, drawpage);
        auto t2 = clk::now();
        cost.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        floor.push_back(std::chrono::duration<double, std::milli>(t2 - t1b).count());
        if (b.exited) break;
    }
    const double m = median(cost), base = median(floor);
    std::printf("battle frame (4 heroes, 8 enemies, 8-hit attack with caption): %zu frames, %d attacks\n", cost.size(), attacks);
    std::printf("  median %.4f ms a frame; backdrop copy %.4f ms (frame / copy %.1f)\n", m, base, base > 0 ? m / base : 0.0);
    std::printf("  pages drawn: fingerprint %016llx, last page %016llx\n", static_cast<unsigned long long>(sum),
                static_cast<unsigned long long>(last));
    std::printf("  ratio to the 55 ms budget: %.5f (goal: 0.15 ms a frame, %s)\n", m / 55.0, m <= 0.15 ? "met" : "not met");
    return 0;
}
