// Replays of the demo game: through the title screen into the town, walking,
// talking and the same run twice giving the same pictures and state.
#include "e2e/e2e_util.h"
#include "gamefixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

namespace fs = std::filesystem;

namespace {

struct Play : ::testing::Test {
    TempDir dir;
    std::string cwd = dir.path.string();
    std::string temp = (dir.path / "tmp").string();

    void SetUp() override { fs::create_directories(temp); }

    e2e::RunResult play(const std::string& log, const std::vector<std::string>& extra)
    {
        std::ofstream(dir.path / "in.log") << "veldante input log 1\n" << log;
        std::vector<std::string> args{"--headless", "--seed", "7", "--replay", "in.log"};
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back(VD_DEMO_RPG);
        return e2e::runplayer(args, cwd, temp);
    }
    nlohmann::json state(const std::string& name)
    {
        return nlohmann::json::parse(e2e::readwhole((dir.path / name).string()));
    }
};

// Enter on the title screen starts a new game: the first hero joins and the
// party stands on the starting tile of the town, where the map's own script
// shows its welcome box.
TEST_F(Play, EnterOnTheTitleStartsANewGameInTheTown)
{
    auto r = play("3 enter\n4\n", {"--frames", "40", "--dump-state", "s.json", "--shot", "39:town.bmp"});
    ASSERT_EQ(r.code, 0) << r.err;
    auto j = state("s.json");
    EXPECT_EQ(j["map"], 0);
    EXPECT_EQ(j["partyslots"][0], 1);
    EXPECT_EQ(j["heronames"][0], "Mira");
    EXPECT_EQ(j["trail"][0]["x"], 10 * 20);
    EXPECT_EQ(j["trail"][0]["y"], 6 * 20);
    EXPECT_EQ(j["textbox"]["box"], 0);
    EXPECT_EQ(j["textbox"]["counter"], 1);   // fully shown
    EXPECT_EQ(fs::file_size(dir.path / "town.bmp"), 65078u);
}

// Closing the box and holding left walks the leader west tile by tile; the
// new-game script (suspended under the map's script) then gives its items.
TEST_F(Play, WalkingAfterTheWelcomeBox)
{
    auto r = play("3 enter\n4\n30 enter\n31\n40 left\n46\n", {"--frames", "70", "--dump-state", "s.json"});
    ASSERT_EQ(r.code, 0) << r.err;
    auto j = state("s.json");
    EXPECT_TRUE(j["textbox"].is_null() || j["textbox"]["counter"] == 0) << j["textbox"].dump();
    int x = j["trail"][0]["x"];
    EXPECT_LT(x, 10 * 20);
    EXPECT_EQ(x % 20, 0);                       // the step finished on the grid
    EXPECT_EQ(j["trail"][0]["y"], 6 * 20);
    EXPECT_EQ(j["trail"][0]["dir"], 3);
    ASSERT_FALSE(j["inventory"].empty());
    EXPECT_EQ(j["inventory"][0]["count"], 3);
    EXPECT_GT(j["timers"][0]["speed"], 0);      // the welcome timer runs
}

TEST_F(Play, AReplayGivesTheSamePicturesAndState)
{
    const std::string log = "3 enter\n4\n30 enter\n31\n40 down\n55 right\n70\n";
    std::vector<std::string> a{"--frames", "90", "--dump-state", "a.json", "--shot", "60:a60.bmp", "--shot", "89:a89.bmp"};
    std::vector<std::string> b{"--frames", "90", "--dump-state", "b.json", "--shot", "60:b60.bmp", "--shot", "89:b89.bmp"};
    ASSERT_EQ(play(log, a).code, 0);
    ASSERT_EQ(play(log, b).code, 0);
    EXPECT_EQ(state("a.json"), state("b.json"));
    EXPECT_EQ(e2e::readwhole((dir.path / "a60.bmp").string()), e2e::readwhole((dir.path / "b60.bmp").string()));
    EXPECT_EQ(e2e::readwhole((dir.path / "a89.bmp").string()), e2e::readwhole((dir.path / "b89.bmp").string()));
    // and the two moments differ: something moved
    EXPECT_NE(e2e::readwhole((dir.path / "a60.bmp").string()), e2e::readwhole((dir.path / "a89.bmp").string()));
}

// Escape on the title screen ends the program normally.
TEST_F(Play, EscapeOnTheTitleEndsTheProgram)
{
    auto r = play("3 esc\n4\n", {"--frames", "200", "--dump-state", "s.json"});
    EXPECT_EQ(r.code, 0) << r.err;
    auto j = state("s.json");
    EXPECT_EQ(j["partyslots"][0], 0);   // no game was started
}

} // namespace
