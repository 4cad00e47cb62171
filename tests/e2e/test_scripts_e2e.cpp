// Scripts running over frames in a small kit-built game
// (tests/fixtures/scripts/scripts/count.qs): the new-game script starts timer 0
// (9 seconds of 3 ticks, shown in string slot 0), calls countup, which raises
// global 5 by one a frame for 10 frames and returns twice the count into
// global 6; then tag 40 is set and the new-game script waits on.
#include "e2e/e2e_util.h"
#include "e2e/fixturegame.h"
#include "gamefixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

namespace fs = std::filesystem;

namespace {

using e2e::buildfixture;


struct Scripts : ::testing::Test {
    TempDir dir;
    std::string cwd = dir.path.string();
    std::string temp = (dir.path / "tmp").string();
    fs::path rpg = dir.path / "scripts.rpg";

    void SetUp() override
    {
        fs::create_directories(temp);
        buildfixture("scripts", dir.path, rpg);
        std::ofstream(dir.path / "in.log") << "veldante input log 1\n";
    }

    nlohmann::json run(int frames, std::vector<std::string> extra = {})
    {
        std::vector<std::string> args{"--headless", "--seed", "7", "--replay", "in.log", "--frames",
                                      std::to_string(frames), "--dump-state", "s.json"};
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back(rpg.string());
        auto r = e2e::runplayer(args, cwd, temp);
        EXPECT_EQ(r.code, 0) << r.err;
        return nlohmann::json::parse(e2e::readwhole((dir.path / "s.json").string()));
    }
    std::string file(const std::string& name) { return e2e::readwhole((dir.path / name).string()); }
};

bool hastag(const nlohmann::json& j, int t)
{
    for (const auto& v : j["tags"])
        if (v == t) return true;
    return false;
}

// countup runs one loop pass a frame: after n frames the global is n, until
// the tenth pass; the frame after, the loop ends, the value comes back to the
// caller and the tag is set.
TEST_F(Scripts, ACountingScriptAdvancesOneStepAFrame)
{
    struct Case {
        int frames, counter, result;
        bool tagged;
        std::vector<int> ids;   // running scripts, top first
    };
    const Case cases[] = {
        {1, 1, 0, false, {2, 1}},
        {5, 5, 0, false, {2, 1}},
        {10, 10, 0, false, {2, 1}},
        {11, 10, 20, true, {1}},
        {40, 10, 20, true, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("frames " + std::to_string(c.frames));
        auto j = run(c.frames);
        EXPECT_EQ(j["globals"][5], c.counter);
        EXPECT_EQ(j["globals"][6], c.result);
        EXPECT_EQ(hastag(j, 40), c.tagged);
        ASSERT_EQ(j["scripts"].size(), c.ids.size()) << j["scripts"].dump();
        for (size_t i = 0; i < c.ids.size(); ++i) {
            EXPECT_EQ(j["scripts"][i]["id"], c.ids[i]);
            EXPECT_EQ(j["scripts"][i]["suspended"], false);
        }
        // the top script is always the one waiting
        EXPECT_EQ(j["scripts"][0]["statename"], "wait");
        for (size_t g = 0; g < j["globals"].size(); ++g) {
            if (g != 5 && g != 6) {
                EXPECT_EQ(j["globals"][g], 0) << "global " << g;
            }
        }
    }
}

// Timer 0 loses one second every 3 frames and is shown in string slot 0; a
// second run gives the same state and the same picture.
TEST_F(Scripts, TheTimerCountsDownAndIsShown)
{
    auto j = run(16, {"--shot", "15:a.bmp"});
    ASSERT_FALSE(j["timers"].empty());
    EXPECT_EQ(j["timers"][0]["count"], 4);
    EXPECT_EQ(j["timers"][0]["speed"], 3);
    EXPECT_EQ(j["timers"][0]["textslot"], 1);   // string slot 0, stored plus one
    EXPECT_EQ(run(3)["timers"][0]["count"], 8);
    EXPECT_EQ(run(12)["timers"][0]["count"], 5);

    auto again = run(16, {"--shot", "15:b.bmp"});
    EXPECT_EQ(again["timers"], j["timers"]);
    EXPECT_EQ(again["globals"], j["globals"]);
    EXPECT_TRUE(file("a.bmp") == file("b.bmp"));
    EXPECT_FALSE(file("a.bmp").empty());
}

} // namespace
