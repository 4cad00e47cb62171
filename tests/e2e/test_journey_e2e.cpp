// Replays of a two-map kit-built game (tests/fixtures/journey): doors and the
// map preparation behind them, the door requests of scripts, and the main
// loop's walking and box rules. The party starts on door 1 of the yard (map 0) at
// (2, 2) facing down; door 0 at (5, 2) leads to the hall (map 1).
#include "e2e/e2e_util.h"
#include "e2e/fixturegame.h"
#include "gamefixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

namespace fs = std::filesystem;

namespace {

struct Journey : ::testing::Test {
    static inline TempDir* built = nullptr;
    static fs::path rpg() { return built->path / "journey.rpg"; }

    static void SetUpTestSuite()
    {
        built = new TempDir;
        e2e::buildfixture("journey", built->path, rpg());
    }
    static void TearDownTestSuite()
    {
        delete built;
        built = nullptr;
    }

    TempDir dir;
    std::string cwd = dir.path.string();
    std::string temp = (dir.path / "tmp").string();

    void SetUp() override
    {
        ASSERT_TRUE(fs::exists(rpg()));
        fs::create_directories(temp);
    }

    nlohmann::json play(const std::string& log, int frames)
    {
        std::ofstream(dir.path / "in.log") << "veldante input log 1\n" << log;
        auto r = e2e::runplayer({"--headless", "--seed", "7", "--replay", "in.log", "--frames", std::to_string(frames),
                                 "--dump-state", "s.json", rpg().string()},
                                cwd, temp);
        EXPECT_EQ(r.code, 0) << r.err;
        return nlohmann::json::parse(e2e::readwhole((dir.path / "s.json").string()));
    }
};

struct Where {
    int map, x, y, dir;
    bool operator==(const Where&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Where& w)
{
    return o << "map " << w.map << " (" << w.x << ", " << w.y << ") facing " << w.dir;
}
Where leader(const nlohmann::json& j)
{
    const auto& e = j["trail"][0];
    return {j["map"].get<int>(), e["x"].get<int>() / 20, e["y"].get<int>() / 20, e["dir"].get<int>()};
}

// Walking onto door 0 enters the hall at its door 0: the hall's map script
// gets the map's argument, its NPCs replace the yard's, and its each-step
// script hears the tile the leader stands on after the door.
TEST_F(Journey, ADoorEntersTheOtherMap)
{
    auto j = play("5 right\n18\n", 40);
    EXPECT_EQ(leader(j), (Where{1, 1, 1, 1}));
    EXPECT_EQ(j["globals"][4], 9) << "the map script's argument";
    ASSERT_EQ(j["npcs"].size(), 1u);
    EXPECT_EQ(j["npcs"][0]["x"], 6 * 20);
    EXPECT_EQ(j["npcs"][0]["y"], 4 * 20);
    EXPECT_EQ(j["globals"][1], 1) << "each-step x";
    EXPECT_EQ(j["globals"][2], 1) << "each-step y";
    EXPECT_EQ(j["globals"][3], 1) << "each-step direction";

    // Standing on door 1 from the start does nothing while its link's tag is off.
    EXPECT_EQ(leader(play("", 10)), (Where{0, 2, 2, 2}));
}

// Script door requests go through the door test: door 7 has a link but no
// place in the table, so nothing happens; forcing door 2 while the leader
// stands on door 1 finds door 1 first (whose link fails), so nothing happens
// either. Away from any door, forcing door 2 uses it.
TEST_F(Journey, ScriptDoorRequestsGoThroughTheDoorTest)
{
    EXPECT_EQ(leader(play("5 enter\n6\n", 20)), (Where{0, 2, 2, 2}));
    EXPECT_EQ(leader(play("5 right\n9\n12 up\n13\n16 enter\n17\n", 30)), (Where{1, 6, 1, 0}));
}

// With several arrows held the main loop walks up, then down, then left,
// then right; a step into an NPC only turns the leader.
TEST_F(Journey, DirectionPriorityOfHeldArrows)
{
    struct Case { const char* keys; Where want; } cases[] = {
        {"up left", {0, 2, 1, 0}}, {"down up", {0, 2, 1, 0}}, {"right left", {0, 2, 2, 3}}, {"right down", {0, 2, 2, 2}}};
    for (const auto& c : cases)
        EXPECT_EQ(leader(play(std::string("5 ") + c.keys + "\n7\n", 15)), c.want) << c.keys;
}

// The villager to the left suspends the player for 20 ticks: the held arrow
// does nothing until the script resumes the player.
TEST_F(Journey, SuspendedPlayerCannotWalk)
{
    const std::string log = "5 left\n6\n8 enter\n9\n12 right\n";
    EXPECT_EQ(leader(play(log, 25)), (Where{0, 2, 2, 3}));
    EXPECT_GE(leader(play(log, 38)).x, 3);
}

// The villager at (3, 3) shows a box the use key cannot close for 20 ticks.
TEST_F(Journey, SuspendedBoxAdvanceKeepsTheBox)
{
    const std::string log = "5 right\n9\n12 down\n13\n16 enter\n17\n30 enter\n31\n";
    auto held = play(log, 35);
    ASSERT_FALSE(held["textbox"].is_null());
    EXPECT_EQ(held["textbox"]["box"], 1);
    EXPECT_TRUE(play(log + "45 enter\n46\n", 50)["textbox"].is_null());
}

} // namespace
