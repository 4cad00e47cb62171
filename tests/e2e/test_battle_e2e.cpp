// Replays of fights in a small kit-built game (tests/fixtures/battle): Mira
// starts on (5, 2) of a walled field with a bomb and a potion. Below her a
// villager's text box sets a bat on her (once), to her right a villager's
// script sets two bats on her and keeps the outcome in global 5, above her
// one sets a brute on her that she cannot beat. The left of the field holds
// formation set 1 (frequency 60): the bat.
#include "e2e/e2e_util.h"
#include "e2e/fixturegame.h"
#include "gamefixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>

namespace fs = std::filesystem;

namespace {

struct Fight : ::testing::Test {
    static inline TempDir* built = nullptr;
    static fs::path rpg() { return built->path / "fight.rpg"; }

    static void SetUpTestSuite()
    {
        built = new TempDir;
        e2e::buildfixture("battle", built->path, rpg());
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

    nlohmann::json play(const std::string& log, int frames, std::vector<std::string> extra = {})
    {
        std::ofstream(dir.path / "in.log") << "veldante input log 1\n" << log;
        std::vector<std::string> args{"--headless", "--seed", "7", "--replay", "in.log", "--frames",
                                      std::to_string(frames), "--dump-state", "s.json"};
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back(rpg().string());
        auto r = e2e::runplayer(args, cwd, temp);
        EXPECT_EQ(r.code, 0) << r.err;
        return nlohmann::json::parse(e2e::readwhole((dir.path / "s.json").string()));
    }
    std::string file(const std::string& name) { return e2e::readwhole((dir.path / name).string()); }
};

// The key pressed for one frame at each of the frames from..to, every other frame.
std::string taps(const std::string& key, int from, int to)
{
    std::string s;
    for (int f = from; f < to; f += 2) s += std::to_string(f) + " " + key + "\n" + std::to_string(f + 1) + "\n";
    return s;
}
std::string press(const std::string& key, int frame)
{
    return std::to_string(frame) + " " + key + "\n" + std::to_string(frame + 1) + "\n";
}

int itemcount(const nlohmann::json& j, int item)
{
    for (const auto& s : j["inventory"])
        if (s["item"] == item) return s["count"];
    return 0;
}
int hp(const nlohmann::json& j, int f) { return j["battle"]["fighters"][f]["stats"][0][0]; }
int mp(const nlohmann::json& j, int f) { return j["battle"]["fighters"][f]["stats"][1][0]; }
int maxmp(const nlohmann::json& j, int f) { return j["battle"]["fighters"][f]["stats"][1][1]; }

// Items of the fixture.
constexpr int potion = 1, bomb = 2;
// The villager's box, shown at frame 5 and closed once its lines are out.
const std::string batbox = press("enter", 5) + press("enter", 20);

// The text box's fight, won with the attack command alone: gold, experience
// and a level, the bat's potion in the inventory, and the box does not fight
// again. The same keys give the same pages; a page later in the fight differs.
TEST_F(Fight, TheTextBoxFightIsWonWithTheAttackCommand)
{
    const std::string log = batbox + taps("enter", 30, 300);
    auto during = play(log, 40, {"--shot", "38:a.bmp"});
    ASSERT_FALSE(during["battle"].is_null());
    EXPECT_EQ(during["battle"]["formation"], 0);
    EXPECT_EQ(during["battle"]["fighters"][4]["name"], "Bat");

    auto after = play(log, 320, {"--shot", "38:c.bmp", "--shot", "45:b.bmp"});
    EXPECT_TRUE(after["battle"].is_null());
    ASSERT_FALSE(after["lastbattle"].is_null());
    EXPECT_EQ(after["lastbattle"]["result"], "victory");
    EXPECT_EQ(after["lastbattle"]["gold"], 15);
    EXPECT_EQ(after["lastbattle"]["experience"], 50);
    EXPECT_EQ(after["gold"], 115);                       // once: talking again shows the other box
    EXPECT_EQ(itemcount(after, potion), 2);
    EXPECT_EQ(after["herostats"][0]["cur"][12], 2);      // level 1 to 2
    EXPECT_EQ(after["herostats"][0]["max"][12], 1);      // one level gained
    EXPECT_EQ(during["spelllists"][0][0][2], 0);
    EXPECT_EQ(after["spelllists"][0][0][2], 5);          // Blast, learned at level 2

    EXPECT_TRUE(file("a.bmp") == file("c.bmp"));
    EXPECT_FALSE(file("a.bmp") == file("b.bmp"));
}

// The countdown at the start falls by the set's frequency at each step that
// ends on the set's tiles (the first step left, onto (4, 2), is outside it);
// the bat comes at the step that brings it to 0.
TEST_F(Fight, AnEncounterComesAfterTheCountedSteps)
{
    auto start = play("", 2);
    const int countdown = start["encounter"]["countdown"];
    ASSERT_GT(countdown, 0);
    const int steps = (countdown + 59) / 60;
    ASSERT_LE(steps, 3) << "the field is three tiles wide";

    auto j = play("5 left\n", 60);
    ASSERT_FALSE(j["battle"].is_null());
    EXPECT_EQ(j["battle"]["formation"], 0);
    EXPECT_EQ(j["trail"][0]["x"], (4 - steps) * 20);
    EXPECT_GE(j["encounter"]["countdown"], 40);          // a new countdown for the next one
}

// The script's fight: Fire from the spell list on the lower bat, chosen with
// the target cursor; then the fight is won and its outcome reaches the script.
TEST_F(Fight, ASpellOnAChosenTargetAndTheScriptHearsTheOutcome)
{
    const std::string talk = press("right", 5) + press("enter", 10);
    const std::string fire = press("down", 45) + press("enter", 48) + press("right", 51) + press("enter", 54) +
                             press("down", 57) + press("enter", 60);
    auto j = play(talk + fire, 100);
    ASSERT_FALSE(j["battle"].is_null());
    EXPECT_EQ(j["battle"]["formation"], 2);
    EXPECT_EQ(hp(j, 4), 12);                             // the upper bat untouched
    EXPECT_LT(hp(j, 5), 12);                             // the lower one burnt
    EXPECT_EQ(mp(j, 0), maxmp(j, 0) - 4);
    EXPECT_EQ(j["globals"][6], 0);                       // the script still waits on the fight

    auto won = play(talk + fire + taps("enter", 110, 400), 420);
    EXPECT_TRUE(won["battle"].is_null());
    EXPECT_EQ(won["lastbattle"]["result"], "victory");
    EXPECT_EQ(won["lastbattle"]["formation"], 2);
    EXPECT_EQ(won["gold"], 130);
    EXPECT_EQ(won["globals"][5], 1);
    EXPECT_EQ(won["globals"][6], 1);
}

// The bomb from the item list hits the bat and is used up; the potion stays
// and the bat's own potion joins it.
TEST_F(Fight, AnItemUsedInBattleIsSpent)
{
    const std::string bombbat = press("down", 60) + press("down", 63) + press("enter", 66) + press("enter", 69) +
                                press("enter", 72);
    auto j = play(batbox + bombbat, 120);
    EXPECT_EQ(itemcount(j, bomb), 0);
    EXPECT_EQ(itemcount(j, potion), 1);
    ASSERT_FALSE(j["battle"].is_null());
    EXPECT_EQ(hp(j, 4), 0);

    auto after = play(batbox + bombbat + taps("enter", 130, 200), 220);
    EXPECT_EQ(after["lastbattle"]["result"], "victory");
    EXPECT_EQ(itemcount(after, potion), 2);
    EXPECT_EQ(itemcount(after, bomb), 0);
}

// Holding cancel runs away: no reward, the party back on the map.
TEST_F(Fight, HoldingCancelRunsAway)
{
    auto j = play(batbox + "50 esc\n200\n", 220);
    EXPECT_TRUE(j["battle"].is_null());
    ASSERT_FALSE(j["lastbattle"].is_null());
    EXPECT_EQ(j["lastbattle"]["result"], "fled");
    EXPECT_EQ(j["gold"], 100);
    EXPECT_EQ(itemcount(j, potion), 1);
    EXPECT_EQ(j["partyslots"][0], 1);
}

// A lost fight ends the game: the game-over path leaves the map and the
// game is reset (this game skips its title and load screens, so the run ends).
TEST_F(Fight, ALostFightEndsTheGame)
{
    const std::string brute = press("up", 5) + press("enter", 10) + press("enter", 20);
    auto during = play(brute, 30);
    ASSERT_FALSE(during["battle"].is_null());
    EXPECT_EQ(during["battle"]["fighters"][4]["name"], "Brute");

    auto j = play(brute, 300);
    ASSERT_FALSE(j["lastbattle"].is_null());
    EXPECT_EQ(j["lastbattle"]["result"], "defeat");
    EXPECT_EQ(j["lastbattle"]["formation"], 1);
    EXPECT_TRUE(j["battle"].is_null());
    EXPECT_EQ(j["partyslots"][0], 0);                    // the game was reset
}

} // namespace

namespace {

// The demo: out through the south gate, a few steps west and south into the
// near meadow, where a slime and a bat come; the use key pressed on and on
// wins the fight (the slime splits into slimelets on the way).
TEST(DemoFields, AFightInTheFieldsSouthOfTownIsWon)
{
    TempDir dir;
    fs::create_directories(dir.path / "tmp");
    const std::string walk = "3 enter\n4\n30 enter\n31\n40 left\n45\n50 down\n95\n100 down\n101\n105 left\n125\n"
                             "130 down\n140\n";
    auto play = [&](int frames) {
        std::ofstream(dir.path / "in.log") << "veldante input log 1\n" << walk << taps("enter", 150, 800);
        auto r = e2e::runplayer({"--headless", "--seed", "3", "--replay", "in.log", "--frames", std::to_string(frames),
                                 "--dump-state", "s.json", VD_DEMO_RPG},
                                dir.path.string(), (dir.path / "tmp").string());
        EXPECT_EQ(r.code, 0) << r.err;
        return nlohmann::json::parse(e2e::readwhole((dir.path / "s.json").string()));
    };
    auto during = play(200);
    EXPECT_EQ(during["map"], 2);
    ASSERT_FALSE(during["battle"].is_null());
    auto after = play(820);
    EXPECT_TRUE(after["battle"].is_null());
    ASSERT_FALSE(after["lastbattle"].is_null());
    EXPECT_EQ(after["lastbattle"]["result"], "victory");
    EXPECT_GT(after["gold"].get<int>(), 100);
}

} // namespace
