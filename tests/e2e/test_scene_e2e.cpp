// A scripted scene in a kit-built game (tests/fixtures/scene), watched frame
// by frame: two heroes join and the three walk in side by side, a carpenter
// is created and walks over, a bridge is written into the tiles and the
// passability of the stream at x = 4, Cato leaves, the leader crosses and
// the party is teleported to the far shore. Each wait holds the script until
// its mover stands still, so the phase the script reached (global 0) says
// where everyone must stand.
#include "e2e/e2e_util.h"
#include "e2e/fixturegame.h"
#include "gamefixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <set>

namespace fs = std::filesystem;

namespace {

struct Scene : ::testing::Test {
    TempDir dir;
    std::string cwd = dir.path.string();
    std::string temp = (dir.path / "tmp").string();
    fs::path rpg = dir.path / "scene.rpg";

    void SetUp() override
    {
        fs::create_directories(temp);
        e2e::buildfixture("scene", dir.path, rpg);
        std::ofstream(dir.path / "in.log") << "veldante input log 1\n";
    }
    nlohmann::json at(int frame)
    {
        auto r = e2e::runplayer({"--headless", "--seed", "7", "--replay", "in.log", "--frames", std::to_string(frame),
                                 "--dump-state", "s.json", rpg.string()},
                                cwd, temp);
        EXPECT_EQ(r.code, 0) << r.err;
        return nlohmann::json::parse(e2e::readwhole((dir.path / "s.json").string()));
    }
};

int px(const nlohmann::json& j, int hero) { return j["trail"][5 * hero]["x"]; }
int py(const nlohmann::json& j, int hero) { return j["trail"][5 * hero]["y"]; }

TEST_F(Scene, HeroesAndACarpenterWalkABridgeIsBuiltAndThePartyTeleports)
{
    std::vector<int> phases;
    for (int frame : {3, 8, 14, 20, 30, 40}) {
        SCOPED_TRACE(frame);
        auto j = at(frame);
        const auto& g = j["globals"];
        const int phase = g[0];
        phases.push_back(phase);
        if (phase == 0) {
            EXPECT_GT(px(j, 0), 40);   // walking in, not there yet
            EXPECT_LT(px(j, 0), 60);
        }
        if (phase == 1) {
            // All three stand where their walks end; the carpenter is on his way.
            EXPECT_EQ(std::make_pair(px(j, 0), py(j, 0)), std::make_pair(60, 40));
            EXPECT_EQ(std::make_pair(px(j, 1), py(j, 1)), std::make_pair(40, 40));
            EXPECT_EQ(std::make_pair(px(j, 2), py(j, 2)), std::make_pair(40, 60));
            ASSERT_EQ(j["npcs"].size(), 1u);
            EXPECT_EQ(j["npcs"][0]["index"], 299);   // the highest free slot
            EXPECT_GE(j["npcs"][0]["x"].get<int>(), 100);
        }
        if (phase >= 1) {
            EXPECT_EQ(g[1], -300) << "the carpenter's reference";
        }
        if (phase >= 1 && phase < 5) {
            EXPECT_EQ(j["partyslots"][1], 2);
        }
        if (phase >= 2 && phase < 5) {
            EXPECT_EQ(j["npcs"][0]["x"], 100);
            EXPECT_EQ(j["npcs"][0]["y"], 60);
        }
        if (phase >= 3) {
            EXPECT_EQ(g[2], 15) << "the stream walled the party off";
            EXPECT_EQ(g[3], 2) << "bridge tile";
            EXPECT_EQ(g[4], 0) << "bridge passability";
            EXPECT_EQ(j["partyslots"][2], 0) << "Cato left";
        }
        if (phase == 5) {
            EXPECT_EQ(g[5], 6) << "the leader crossed the bridge";
            EXPECT_EQ(j["map"], 1);
            EXPECT_EQ(std::make_pair(px(j, 0), py(j, 0)), std::make_pair(40, 60));
        }
    }
    EXPECT_TRUE(std::is_sorted(phases.begin(), phases.end()));
    EXPECT_EQ(phases.front(), 0);
    EXPECT_EQ(phases.back(), 5);
    EXPECT_GE(std::set<int>(phases.begin(), phases.end()).size(), 4u) << "the waits took their time";
}

} // namespace
