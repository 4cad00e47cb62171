// A frame of play, measured whole: the real player runs its main loop
// headless (the virtual clock makes the frame wait cost nothing) on a 64 x 64
// map with three layers, overhead tiles, animated tiles and 300 NPCs of mixed
// movement types, while a replayed input log walks the party around. Each
// frame's cost is the real time between two frame ends. The figures are the
// median frame cost, its ratio to the 55 ms frame budget, and the run's peak
// memory. After the walk the main menu is opened and left open: its frames
// (the world drawn behind the menu) are measured as a case of their own.
#include "archivewriter.h"
#include "core/startup.h"
#include "gamefixture.h"
#include "mapsource.h"
#include "state/runopts.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sys/resource.h>
#include <vector>

namespace fs = std::filesystem;

static LumpSet demolumps()
{
    LumpSet out;
    const fs::path rpg = fs::path(VD_PLAYER).parent_path() / "demo.rpg";
    Bytes all = readfilebytes(rpg);
    for (const LumpInfo& l : readarchiveindex(rpg))
        out.add(l.name, Bytes(all.begin() + static_cast<long>(l.offset), all.begin() + static_cast<long>(l.offset + l.size)));
    return out;
}

static MapSource benchmap()
{
    MapSource m;
    m.number = 0;
    m.name = "Bench";
    m.width = m.height = 64;
    m.header[19] = 3;   // layers 1 and 2 shown
    const int cells = m.width * m.height;
    m.layers.assign(3, std::vector<uint8_t>(static_cast<size_t>(cells), 0));
    m.pass.assign(static_cast<size_t>(cells), 0);
    for (int i = 0; i < cells; ++i) {
        int x = i % m.width, y = i / m.width;
        m.layers[0][static_cast<size_t>(i)] = static_cast<uint8_t>((x + y) % 7 == 0 ? 160 + (x % 4) : 1 + (x * 3 + y) % 8);
        if (y % 9 == 4 && x % 6 < 3) m.pass[static_cast<size_t>(i)] = 128;   // overhead tiles
        if ((x * y) % 5 == 0) m.layers[1][static_cast<size_t>(i)] = static_cast<uint8_t>(8 + x % 4);
        if (y % 11 == 0) m.layers[2][static_cast<size_t>(i)] = 9;
    }
    const int speeds[4] = {1, 2, 4, 5};
    for (int d = 0; d < 36; ++d) {
        m.npcdefs[static_cast<size_t>(d)][0] = d % 3;   // walkabout picture
        m.npcdefs[static_cast<size_t>(d)][1] = -1;      // its default palette
        m.npcdefs[static_cast<size_t>(d)][2] = d % 9;   // every movement type
        m.npcdefs[static_cast<size_t>(d)][3] = speeds[d % 4];
    }
    for (int n = 0; n < 300; ++n) {
        MapNpc c;
        c.x = 2 + (n * 7) % 60;
        c.y = 2 + (n * 13) % 60;
        c.def = n % 36;
        c.facing = n % 4;
        m.npcs.push_back(c);
    }
    return m;
}

// Any arguments are handed on to the player ahead of the game, so that a run
// can also write screenshots or a state dump to compare two builds.
int main(int argc, char** argv)
{
    TempDir dir;
    LumpSet lumps = demolumps();
    for (auto it = lumps.lumps.begin(); it != lumps.lumps.end();) {
        const std::string& n = it->first;
        bool mapzero = n == "demo.map" || n == "demo.mn" || n == "demo.dox" ||
                       (n.size() == 8 && n.compare(0, 6, "demo.") == 0 && n.compare(6, 2, "00") == 0);
        it = mapzero ? lumps.lumps.erase(it) : std::next(it);
    }
    writemaplumps(benchmap(), "demo", lumps);
    const fs::path rpg = dir / "bench.rpg";
    writearchivefile(lumps, rpg);

    const int frames = 3000, skip = 100, walkend = 2000, menufrom = 2100;
    std::ofstream(dir / "walk.log") << "veldante input log 1\n3 enter\n4\n"
                                     << "10 right\n400 down\n800 left\n1200 up\n1600 right\n2000\n"
                                     << "2020 esc\n2021\n";

    std::vector<double> ends;
    ends.reserve(frames);
    addframeobserver([&ends](long) {
        ends.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count());
    });
    const std::string fr = std::to_string(frames), log = (dir / "walk.log").string(), game = rpg.string();
    std::vector<std::string> args{"veldante", "--headless", "--seed", "3", "--frames", fr, "--replay", log};
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    args.push_back(game);
    std::vector<char*> playerargv;
    for (auto& a : args) playerargv.push_back(a.data());
    playerargv.push_back(nullptr);
    int code = veldantemain(static_cast<int>(args.size()), playerargv.data());
    if (code != 0 || static_cast<int>(ends.size()) < frames) {
        std::fprintf(stderr, "bench_frame: the player ended with %d after %zu frames\n", code, ends.size());
        return 1;
    }
    auto costs = [&ends](size_t from, size_t to) {
        std::vector<double> c;
        for (size_t i = from + 1; i < to && i < ends.size(); ++i) c.push_back(ends[i] - ends[i - 1]);
        std::sort(c.begin(), c.end());
        return c;
    };
    const std::vector<double> cost = costs(static_cast<size_t>(skip), walkend);
    const std::vector<double> menu = costs(menufrom, ends.size());
    const double median = cost[cost.size() / 2], p90 = cost[cost.size() * 9 / 10];
    const double menumedian = menu[menu.size() / 2], menup90 = menu[menu.size() * 9 / 10];
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    std::printf("frames timed: %zu (after %d warm-up frames), 64x64 map, 3 layers, 300 NPCs, party walking\n",
                cost.size(), skip);
    std::printf("frame cost: median %.4f ms, 90th percentile %.4f ms\n", median, p90);
    std::printf("peak memory: %ld MiB\n", ru.ru_maxrss / 1024);
    std::printf("ratio to the 55 ms frame budget: %.5f\n", median / 55.0);
    std::printf("menu open: %zu frames, median %.4f ms, 90th percentile %.4f ms (goal at most 0.25 ms), "
                "ratio to the walking frame %.3f\n",
                menu.size(), menumedian, menup90, menumedian / median);
    return 0;
}
