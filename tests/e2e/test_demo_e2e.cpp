// The demo game as a newcomer meets it: a minute of wandering about, talking
// to whoever stands in the way, never leaves the party stuck in a text box;
// then the noon bell starts the scene that takes the party to the islet.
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

// A newcomer's first minute: arrows held for one to four tiles in turn, each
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
        while (f < 800) {   // done before the noon bell at about frame 1135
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

// Standing still after the welcome box: the bell rings when the minute is
// up; closing its box, Bram and Cato walk in and join, Ansel the carpenter
// comes up from the gate; closing his box, the bridge is laid over the pond,
// the party crosses it and arrives on the islet.
TEST_F(Demo, TheNoonBellLeadsThePartyOverANewBridgeToTheIslet)
{
    const std::string log = "3 enter\n4\n30 enter\n31\n1145 enter\n1146\n1245 enter\n1246\n";
    auto bell = play(log, 1140, 7);
    ASSERT_FALSE(bell["textbox"].is_null());
    EXPECT_EQ(bell["textbox"]["box"], 16);

    auto ansel = play(log, 1240, 7);
    ASSERT_FALSE(ansel["textbox"].is_null());
    EXPECT_EQ(ansel["textbox"]["box"], 17);
    EXPECT_EQ(ansel["partyslots"][1], 2);
    EXPECT_EQ(ansel["partyslots"][2], 3);
    const auto& t = ansel["trail"];
    EXPECT_EQ(std::make_pair(t[0]["x"].get<int>(), t[0]["y"].get<int>()), std::make_pair(11 * 20, 9 * 20));
    EXPECT_EQ(std::make_pair(t[5]["x"].get<int>(), t[5]["y"].get<int>()), std::make_pair(10 * 20, 9 * 20));
    EXPECT_EQ(std::make_pair(t[10]["x"].get<int>(), t[10]["y"].get<int>()), std::make_pair(10 * 20, 8 * 20));
    bool carpenter = false;
    for (const auto& n : ansel["npcs"])
        carpenter = carpenter || (n["id"] == 10 && n["x"] == 11 * 20 && n["y"] == 10 * 20);
    EXPECT_TRUE(carpenter) << ansel["npcs"].dump();

    auto islet = play(log, 1320, 7);
    EXPECT_EQ(islet["map"], 1);
    EXPECT_EQ(islet["trail"][0]["x"], 2 * 20);
    EXPECT_EQ(islet["trail"][0]["y"], 3 * 20);
    EXPECT_TRUE(islet["scripts"].empty());
    EXPECT_EQ(islet["gen"][44], 0) << "the player, NPCs and obstruction are resumed";
}

} // namespace
