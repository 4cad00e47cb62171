// What a newcomer to the demo ran into, replayed: the noon scene lost when
// the bell rang out in the fields or in a loaded game, the islet reached only
// once, the griffin and the boat setting the party down inside a wall, heroes in
// another sprite's colours and the fields' trees not drawn.
#include "e2e/e2e_util.h"
#include "gamefixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <fstream>
#include <set>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The pixels of a 320 x 200 8-bit shot, top row first.
std::vector<uint8_t> shotpixels(const std::string& bytes)
{
    auto u32 = [&](size_t at) {
        return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8 |
                                     static_cast<uint8_t>(bytes[at + 2]) << 16 |
                                     static_cast<uint8_t>(bytes[at + 3]) << 24);
    };
    std::vector<uint8_t> px;
    if (bytes.size() < 54 + 1024 + 64000) return px;
    const size_t data = u32(10);
    const bool bottomup = static_cast<int32_t>(u32(22)) > 0;
    px.resize(64000);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            px[static_cast<size_t>(y * 320 + x)] =
                static_cast<uint8_t>(bytes[data + static_cast<size_t>((bottomup ? 199 - y : y) * 320 + x)]);
    return px;
}

struct Newcomer : ::testing::Test {
    TempDir dir;
    std::string cwd = dir.path.string();
    std::string temp = (dir.path / "tmp").string();
    std::string game = (dir.path / "demo.rpg").string();   // saves go beside it

    void SetUp() override
    {
        fs::create_directories(temp);
        fs::copy_file(VD_DEMO_RPG, game);
    }

    nlohmann::json play(const std::string& log, int frames, int seed, std::vector<std::string> extra = {})
    {
        std::ofstream(dir.path / "in.log") << "veldante input log 1\n" << log;
        std::vector<std::string> args{"--headless", "--seed", std::to_string(seed), "--replay", "in.log",
                                      "--frames", std::to_string(frames), "--dump-state", "s.json"};
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back(game);
        auto r = e2e::runplayer(args, cwd, temp);
        EXPECT_EQ(r.code, 0) << r.err;
        return nlohmann::json::parse(e2e::readwhole((dir.path / "s.json").string()));
    }

    // The master-palette colours of the 20 x 20 square at map pixel (x, y)
    // on a shot taken with the camera of `j`.
    std::set<int> colours(const std::string& shot, const nlohmann::json& j, int x, int y)
    {
        auto px = shotpixels(e2e::readwhole((dir.path / shot).string()));
        std::set<int> seen;
        if (px.empty()) return seen;
        const int left = x - j["camera"]["x"].get<int>(), top = y - j["camera"]["y"].get<int>();
        for (int sy = std::max(top, 0); sy < std::min(top + 20, 200); ++sy)
            for (int sx = std::max(left, 0); sx < std::min(left + 20, 320); ++sx) seen.insert(px[static_cast<size_t>(sy * 320 + sx)]);
        return seen;
    }

    static std::pair<int, int> leadertile(const nlohmann::json& j)
    {
        return {j["trail"][0]["x"].get<int>() / 20, j["trail"][0]["y"].get<int>() / 20};
    }
};

// A key tapped for one frame at each of the given frames.
std::string taps(const std::string& key, int from, int count, int every)
{
    std::string log;
    for (int i = 0; i < count; ++i) {
        const int f = from + i * every;
        log += std::to_string(f) + " " + key + "\n" + std::to_string(f + 1) + "\n";
    }
    return log;
}

const char* const start = "3 enter\n4\n30 enter\n31\n";   // the title, then the welcome box closed

// Out through the south gate before noon, waiting in the fields while the bell
// rings there, then back: the noon scene plays on arriving in town.
TEST_F(Newcomer, TheBellRungOutInTheFieldsWaitsForTheParty)
{
    const std::string out = std::string(start) + "40 left\n45\n50 down\n95\n";
    auto fields = play(out, 1199, 5);
    EXPECT_EQ(fields["map"], 2);
    EXPECT_TRUE(fields["textbox"].is_null());
    EXPECT_EQ(fields["partyslots"][1], 0);

    const std::string back = out + "1200 up\n1205\n";   // onto the gate in the fields' top row
    auto bell = play(back, 1300, 5);
    EXPECT_EQ(bell["map"], 0);
    ASSERT_FALSE(bell["textbox"].is_null());
    EXPECT_EQ(bell["textbox"]["box"], 16);

    auto islet = play(back + "1300 enter\n1301\n1420 enter\n1421\n", 1520, 5);
    EXPECT_EQ(islet["map"], 1);
    EXPECT_EQ(islet["partyslots"][1], 2);
    EXPECT_EQ(islet["partyslots"][2], 3);
    EXPECT_TRUE(islet["scripts"].empty());
}

// Saved from the main menu during the welcome minute, loaded from the title:
// the clock runs again and the bell rings a minute later.
TEST_F(Newcomer, AGameSavedBeforeNoonStillHearsTheBell)
{
    // Menu, up to Save, the first slot, out.
    play(std::string(start) + "40 esc\n41\n45 up\n46\n50 up\n51\n55 up\n56\n60 enter\n61\n70 down\n71\n75 enter\n76\n"
                              "85 esc\n86\n",
         100, 5);
    ASSERT_TRUE(fs::exists(dir.path / "demo.sav"));

    const std::string load = "3 enter\n4\n20 enter\n21\n";   // the title, then the saved game
    auto loaded = play(load, 60, 5);
    EXPECT_EQ(loaded["map"], 0);
    EXPECT_EQ(loaded["timers"][0]["trigger"], 4) << loaded["timers"].dump();
    EXPECT_GT(loaded["timers"][0]["count"].get<int>(), 50);

    auto noon = play(load, 1180, 5);
    ASSERT_FALSE(noon["textbox"].is_null());
    EXPECT_EQ(noon["textbox"]["box"], 16);
}

// The east end of the bridge leads to the islet once the bridge is laid, and
// only then.
TEST_F(Newcomer, TheBridgeLeadsBackToTheIslet)
{
    const std::string before = std::string(start) + "40 down\n100\n105 right\n175\n" + taps("up", 180, 4, 7);
    auto early = play(before, 240, 3);
    EXPECT_EQ(early["map"], 0);
    EXPECT_EQ(leadertile(early), std::make_pair(18, 9)) << "the east end is plain ground before noon";

    // The noon scene leaves the party on the islet; two steps west to its
    // landing stage, back in town one step onto the bridge and one back.
    const std::string log = before + "1145 enter\n1146\n1245 enter\n1246\n" + taps("left", 1330, 2, 7) +
                            "1384 left\n1385\n1391 right\n1392\n";
    auto town = play(log, 1384, 3);
    EXPECT_EQ(town["map"], 0);
    EXPECT_EQ(leadertile(town), std::make_pair(18, 9));
    auto islet = play(log, 1430, 3);
    EXPECT_EQ(islet["map"], 1);
    EXPECT_EQ(leadertile(islet), std::make_pair(0, 3));
}

// Mounted from above, the griffin flies north over the west house; the use
// key over the house wall keeps it in the air, and two tiles south, on the
// path, it lands and the party steps off ahead.
TEST_F(Newcomer, TheGriffinLandsOnlyWhereThePartyCanWalk)
{
    std::string log = std::string(start) + taps("left", 40, 7, 7) + taps("down", 89, 6, 7) + "131 enter\n132\n"
                      "171 enter\n172\n" + taps("up", 181, 9, 7) + "244 enter\n245\n";
    auto flying = play(log, 303, 5);
    EXPECT_EQ(leadertile(flying), std::make_pair(3, 3));
    EXPECT_EQ(flying["vehiclestate"][0], -1) << "still riding over the wall";
    EXPECT_GT(flying["trail"][0]["z"].get<int>(), 0);

    log += taps("down", 304, 2, 7) + "318 enter\n319\n";
    auto landed = play(log, 380, 5);
    EXPECT_EQ(landed["vehiclestate"][0], 0);
    EXPECT_EQ(leadertile(landed), std::make_pair(3, 6));
    EXPECT_EQ(landed["trail"][0]["z"], 0);
}

// From the pier the boat sails south to the fence: the use key there keeps
// the party aboard (landing on the fence walled it in); on the east shore it
// lands.
TEST_F(Newcomer, TheBoatLandsOnlyOnTheShore)
{
    std::string log = std::string(start) + taps("right", 40, 4, 7) + taps("down", 68, 2, 7) + "82 enter\n83\n" +
                      taps("down", 112, 3, 7) + "133 enter\n134\n";
    auto aboard = play(log, 172, 5);
    EXPECT_EQ(leadertile(aboard), std::make_pair(14, 10));
    EXPECT_EQ(aboard["vehiclestate"][0], -1) << "still in the boat by the fence";

    log += taps("right", 173, 3, 7) + "194 enter\n195\n";
    auto ashore = play(log, 233, 5);
    EXPECT_EQ(ashore["vehiclestate"][0], 0);
    EXPECT_EQ(leadertile(ashore), std::make_pair(17, 10));
}

// Each hero walks in the colours of its own picture: Mira's gold hair and blue
// tunic, Bram's moss-green and Cato's purple tunics (master-palette indices
// of the demo's art).
TEST_F(Newcomer, TheHeroesWalkInTheirOwnColours)
{
    auto j = play("3 enter\n4\n30 enter\n31\n1145 enter\n1146\n", 1241, 7, {"--shot", "40:start.bmp", "--shot", "1240:noon.bmp"});
    // At frame 40 the camera still rests where it started, on Mira at (10, 6).
    nlohmann::json startcam = {{"camera", {{"x", 50}, {"y", 30}}}};
    auto mira = colours("start.bmp", startcam, 200, 120);
    EXPECT_TRUE(mira.count(185) && mira.count(88)) << "gold hair and a blue tunic";

    ASSERT_EQ(j["textbox"]["box"], 17);   // Ansel's box: Bram and Cato stand beside Mira
    const auto& t = j["trail"];
    EXPECT_TRUE(colours("noon.bmp", j, t[5]["x"], t[5]["y"]).count(232)) << "Bram";
    EXPECT_TRUE(colours("noon.bmp", j, t[10]["x"], t[10]["y"]).count(201)) << "Cato";
}

// The South Fields draw their second layer: the trees beside the gate.
TEST_F(Newcomer, TheFieldsShowTheirTrees)
{
    auto j = play(std::string(start) + "40 left\n45\n50 down\n95\n", 151, 5, {"--shot", "150:fields.bmp"});
    ASSERT_EQ(j["map"], 2);
    auto tree = colours("fields.bmp", j, 8 * 20, 0);
    EXPECT_TRUE(tree.count(21) && tree.count(54)) << "leaves and trunk";
}

} // namespace
