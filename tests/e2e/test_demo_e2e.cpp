// The demo game as a newcomer meets it: a minute of wandering about, talking
// to whoever stands in the way, never leaves the party stuck in a text box.
#include "e2e/e2e_util.h"
#include "gamefixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <set>

namespace fs = std::filesystem;

namespace {

struct Demo : ::testing::Test {
    TempDir dir;
    std::string cwd = dir.path.string();
    std::string temp = (dir.path / "tmp").string();

    void SetUp() override { fs::create_directories(temp); }

    nlohmann::json play(const std::string& log, int frames, int seed)
    {
        std::ofstream(dir.path / "in.log") << "veldante input log 1\n" << log;
        auto r = e2e::runplayer({"--headless", "--seed", std::to_string(seed), "--replay", "in.log", "--frames",
                                 std::to_string(frames), "--dump-state", "s.json", VD_DEMO_RPG},
                                cwd, temp);
        EXPECT_EQ(r.code, 0) << r.err;
        return nlohmann::json::parse(e2e::readwhole((dir.path / "s.json").string()));
    }
};

// A newcomer's minute: arrows held for one to four tiles in turn, each
// followed by the use key pressed twice (talking to whoever is in front and
// reading on). In the last stretch each arrow follows one press of the use
// key, which closes a box left open (or opens one that the next press
// closes), so the party walks again. A villager that reopens its box, or
// follows the party to bark again, keeps it standing in a box to the end.
TEST_F(Demo, AMinuteOfWanderingNeverTrapsTheParty)
{
    for (int seed : {1, 2, 3, 4}) {
        SCOPED_TRACE(seed);
        uint32_t r = static_cast<uint32_t>(seed) * 2654435761u;
        auto next = [&](int n) {
            r = r * 1103515245u + 12345u;
            return static_cast<int>((r >> 16) % static_cast<uint32_t>(n));
        };
        const char* arrows[] = {"up", "right", "down", "left"};
        std::string log = "3 enter\n4\n30 enter\n31\n";
        int f = 40;
        auto press = [&](const std::string& key, int frames) {
            log += std::to_string(f) + " " + key + "\n";
            f += frames;
            log += std::to_string(f) + "\n";
            f += 2;
        };
        while (f < 1000) {
            press(arrows[next(4)], 5 * (1 + next(4)));
            press("enter", 1);
            press("enter", 1);
        }
        for (int k : {3, 0, 1, 2, 3, 0, 1, 2}) {
            press("enter", 1);
            f += 10;
            press(arrows[k], 10);
        }
        auto j = play(log, f + 10, seed);

        std::set<std::pair<int, int>> tiles;
        for (const auto& e : j["trail"]) tiles.insert({e["x"].get<int>() / 20, e["y"].get<int>() / 20});
        EXPECT_GE(tiles.size(), 3u) << "the party stood still at the end: " << j["trail"].dump();
    }
    // Every lump the demo's new game reads is there.
    std::string log = e2e::readwhole((dir.path / "g_debug.txt").string());
    EXPECT_EQ(log.find("File not found"), std::string::npos) << log;
}

} // namespace
