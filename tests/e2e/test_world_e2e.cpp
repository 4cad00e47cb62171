// Replays of a small kit-built game (tests/fixtures/world): a walled yard
// with three villagers and a pond with a boat. The party starts on tile (3, 2)
// facing down; the villager who asks a question stands below it, the one whose
// words depend on the answer to its right, the one who gives a pearl and gold
// to its left, the boat on the pond at (5, 4).
#include "e2e/e2e_util.h"
#include "e2e/fixturegame.h"
#include "gamefixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

namespace fs = std::filesystem;

namespace {

using e2e::buildfixture;


struct World : ::testing::Test {
    static inline TempDir* built = nullptr;
    static fs::path rpg() { return built->path / "world.rpg"; }

    static void SetUpTestSuite()
    {
        built = new TempDir;
        buildfixture("world", built->path, rpg());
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

    // Plays the keys of `log` for `frames` frames; the state at the end is returned.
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

struct Spot {
    int x, y, dir;
};
Spot entry(const nlohmann::json& j, int i)
{
    const auto& e = j["trail"][i];
    return {e["x"].get<int>(), e["y"].get<int>(), e["dir"].get<int>()};
}
bool hastag(const nlohmann::json& j, int t)
{
    for (const auto& v : j["tags"])
        if (v == t) return true;
    return false;
}

#define EXPECT_SPOT(j, i, tx, ty, d)                                                 \
    do {                                                                             \
        Spot s_ = entry(j, i);                                                       \
        EXPECT_EQ(s_.x, (tx) * 20) << "entry " << (i);                               \
        EXPECT_EQ(s_.y, (ty) * 20) << "entry " << (i);                               \
        EXPECT_EQ(s_.dir, (d)) << "entry " << (i);                                   \
    } while (0)

// Up for two tiles' worth of frames, then left for four: the yard's walls stop
// the leader after one tile up and two tiles left. Each follower entry is one
// tile further back along the route, with the facing it had there.
TEST_F(World, WalkingARouteLeavesTheTrailBehindTheLeader)
{
    auto j = play("5 up\n15 left\n35\n", 45, {"--shot", "44:a.bmp"});
    EXPECT_SPOT(j, 0, 1, 1, 3);
    EXPECT_SPOT(j, 5, 2, 1, 3);
    EXPECT_SPOT(j, 10, 3, 1, 3);   // where the leader turned left
    EXPECT_SPOT(j, 15, 3, 2, 0);   // the start, left going up

    // Mid-step: two frames into the first step up at 4 pixels a frame.
    auto m = play("5 up\n15 left\n35\n", 7);
    EXPECT_EQ(entry(m, 0).x, 3 * 20);
    EXPECT_EQ(entry(m, 0).y, 2 * 20 - 8);
    EXPECT_EQ(entry(m, 0).dir, 0);
    EXPECT_SPOT(m, 5, 3, 2, 2);

    // The same keys give the same picture; standing still gives another.
    play("5 up\n15 left\n35\n", 45, {"--shot", "44:b.bmp"});
    play("", 45, {"--shot", "44:c.bmp"});
    EXPECT_TRUE(file("a.bmp") == file("b.bmp"));
    EXPECT_FALSE(file("a.bmp") == file("c.bmp"));
}

// The villager below asks its question; down picks the second answer, which
// sets tag 11 and not tag 10. The villager to the right then shows the box
// that replaces its own once tag 11 is set; with the first answer it does not.
TEST_F(World, TheAnswerChosenChangesWhatTheNextVillagerSays)
{
    auto q = play("5 enter\n6\n", 15);
    ASSERT_FALSE(q["textbox"].is_null());
    EXPECT_EQ(q["textbox"]["box"], 1);
    EXPECT_EQ(q["textbox"]["choices"], true);
    EXPECT_EQ(q["textbox"]["choice"], 0);

    const std::string answer2 = "5 enter\n6\n20 down\n21\n30 enter\n31\n";
    auto a = play(answer2, 40);
    EXPECT_TRUE(a["textbox"].is_null()) << a["textbox"].dump();
    EXPECT_TRUE(hastag(a, 11));
    EXPECT_FALSE(hastag(a, 10));

    const std::string talkright = "45 right\n46\n50 enter\n51\n";
    auto b = play(answer2 + talkright, 60);
    EXPECT_SPOT(b, 0, 3, 2, 1);   // turned to face the villager, did not move
    ASSERT_FALSE(b["textbox"].is_null());
    EXPECT_EQ(b["textbox"]["box"], 3);

    auto c = play("5 enter\n6\n30 enter\n31\n" + talkright, 60);
    EXPECT_TRUE(hastag(c, 10));
    EXPECT_FALSE(hastag(c, 11));
    ASSERT_FALSE(c["textbox"].is_null());
    EXPECT_EQ(c["textbox"]["box"], 2);
}

// The villager to the left gives a pearl (item 1) and 50 gold when its box closes.
TEST_F(World, AVillagerGivesAnItemAndGoldWhenTheBoxCloses)
{
    auto open = play("5 left\n6\n10 enter\n11\n", 25);
    EXPECT_EQ(open["textbox"]["box"], 4);
    EXPECT_TRUE(open["inventory"].empty());
    EXPECT_EQ(open["gold"], 100);

    auto j = play("5 left\n6\n10 enter\n11\n30 enter\n31\n", 40);
    EXPECT_TRUE(j["textbox"].is_null());
    ASSERT_EQ(j["inventory"].size(), 1u);
    EXPECT_EQ(j["inventory"][0]["item"], 1);
    EXPECT_EQ(j["inventory"][0]["count"], 1);
    EXPECT_EQ(j["gold"], 150);
}

// Walk to the shore above the boat, use it, sail east to the end of the pond,
// face the shore and use again to land. While riding, tag 20 is on and the
// leader stands on water that the walled shore keeps a walker from.
TEST_F(World, RidingTheBoatAcrossThePond)
{
    const std::string route = "5 up\n10 right\n20 down\n30\n35 enter\n36\n60 right\n80\n85 up\n86\n90 enter\n91\n";

    auto walked = play("5 up\n10 right\n20 down\n40\n", 45);   // holding down on the shore
    EXPECT_SPOT(walked, 0, 5, 3, 2);
    EXPECT_FALSE(hastag(walked, 20));

    auto mounted = play(route, 50);
    EXPECT_TRUE(hastag(mounted, 20));
    EXPECT_SPOT(mounted, 0, 5, 4, 2);   // on the boat's tile

    auto sailed = play(route, 82);
    EXPECT_TRUE(hastag(sailed, 20));
    EXPECT_SPOT(sailed, 0, 8, 4, 1);   // the east shore stops the boat
    EXPECT_SPOT(sailed, 5, 7, 4, 1);
    EXPECT_SPOT(sailed, 15, 5, 4, 1);
    bool boatfollows = false;
    for (const auto& n : sailed["npcs"])
        if (n["id"] == 4) boatfollows = n["x"] == 8 * 20 && n["y"] == 4 * 20;
    EXPECT_TRUE(boatfollows) << sailed["npcs"].dump();

    auto facing = play(route, 88);   // up turns the boat; land blocks it
    EXPECT_SPOT(facing, 0, 8, 4, 0);

    auto landed = play(route, 110);
    EXPECT_FALSE(hastag(landed, 20));
    for (int i : {0, 5, 10, 15}) EXPECT_SPOT(landed, i, 8, 3, 0);
    for (const auto& n : landed["npcs"])
        if (n["id"] == 4) {
            EXPECT_EQ(n["x"], 8 * 20);   // the boat stays where it was left
            EXPECT_EQ(n["y"], 4 * 20);
        }

}

} // namespace
