// Shops in play, on a small kit-built game (tests/fixtures/shops): the party
// starts on (3, 2) facing down at the shopkeeper, whose box opens shop 0
// (Buy, Sell, Hire, Inn, Equip, Save, Map, Team; potions unlimited, three
// swords, a shield for a pearl, Bram for hire). To the left the innkeeper
// (25 gold), to the right a buyer of swords (shop 1, selling only), above a
// villager whose script opens the inn (shop 2: Inn, Save) with command 37;
// a stay there runs the inn's script, which sets global 10.
#include "e2e/e2e_util.h"
#include "e2e/fixturegame.h"
#include "gamefixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <set>

namespace fs = std::filesystem;

namespace {

uint32_t pagechecksum(const std::string& bmp)
{
    // The pixel rows of an 8-bit BMP as the player writes them.
    if (bmp.size() < 54 + 1024 + 64000) return 0;
    const size_t data = static_cast<uint8_t>(bmp[10]) | static_cast<uint8_t>(bmp[11]) << 8;
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < 64000; ++i) h = (h ^ static_cast<uint8_t>(bmp[data + i])) * 16777619u;
    return h;
}

struct Shops : ::testing::Test {
    static inline TempDir* built = nullptr;
    // The same game with its title screen and load menu shown.
    static inline TempDir* titled = nullptr;
    static void SetUpTestSuite()
    {
        built = new TempDir;
        e2e::buildfixture("shops", built->path, built->path / "shops.rpg");
        titled = new TempDir;
        e2e::buildfixture("shops", titled->path, titled->path / "shops.rpg", [](const fs::path& src) {
            auto game = nlohmann::json::parse(e2e::readwhole((src / "game.json").string()));
            game["general"]["options"] = {"caterpillar"};
            std::ofstream(src / "game.json") << game.dump();
        });
    }
    static void TearDownTestSuite()
    {
        delete built;
        delete titled;
        built = titled = nullptr;
    }

    TempDir dir;
    std::string cwd = dir.path.string();

    void SetUp() override
    {
        ASSERT_TRUE(fs::exists(built->path / "shops.rpg"));
        fs::create_directories(dir / "tmp");
        fs::copy_file(built->path / "shops.rpg", dir / "shops.rpg");
    }
    nlohmann::json play(const std::string& log, int frames, std::vector<std::string> extra = {})
    {
        std::ofstream(dir / "in.log") << "veldante input log 1\n" << log;
        std::vector<std::string> args = {"--headless", "--seed", "7", "--replay", "in.log", "--frames", std::to_string(frames),
                                         "--dump-state", "s.json"};
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back("shops.rpg");
        auto r = e2e::runplayer(args, cwd, (dir / "tmp").string());
        EXPECT_EQ(r.code, 0) << r.err;
        return nlohmann::json::parse(e2e::readwhole((dir / "s.json").string()));
    }
    uint32_t shot(const std::string& name) { return pagechecksum(e2e::readwhole((dir / name).string())); }
    static int count(const nlohmann::json& j, int item)
    {
        int n = 0;
        for (const auto& s : j["inventory"])
            if (s["item"] == item) n += s["count"].get<int>();
        return n;
    }
};

// Talk to the shopkeeper and close the box: the shop front is up by frame 25.
const std::string toshop = "5 space\n6\n20 space\n21\n";

TEST_F(Shops, BuyTwoPotions)
{
    auto j = play(toshop + "30 space\n31\n40 space\n41\n50 space\n51\n60 esc\n61\n70 esc\n71\n", 90,
                  {"--shot", "25:front.bmp", "--shot", "35:buy.bmp"});
    EXPECT_EQ(j["gold"], 180);
    EXPECT_EQ(count(j, 1), 2);
    EXPECT_EQ(j["shopstock"]["0"], (nlohmann::json{-1, 4, -1, -1}));
    EXPECT_EQ(j["partyslots"][1], 0);
    std::set<uint32_t> sums = {shot("front.bmp"), shot("buy.bmp")};
    EXPECT_EQ(sums.size(), 2u);
    EXPECT_EQ(sums.count(0), 0u);
}

// A sword from shop 0, sold to the buyer next door, whose own price (45)
// stands; three swords were stocked, two are left.
TEST_F(Shops, BuyASwordAndSellItNextDoor)
{
    const std::string buysword = toshop + "30 space\n31\n40 down\n41\n45 space\n46\n55 esc\n56\n60 esc\n61\n";
    const std::string sell = "70 right\n71\n80 space\n81\n95 space\n96\n105 space\n106\n115 esc\n116\n";
    auto j = play(buysword + sell, 130, {"--shot", "110:sell.bmp"});
    EXPECT_EQ(j["gold"], 200 - 40 + 45);
    EXPECT_EQ(count(j, 2), 0);
    EXPECT_EQ(j["shopstock"]["0"][1], 3);
    EXPECT_NE(shot("sell.bmp"), 0u);
}

// Hiring Bram from the Hire entry: he joins at his record's level 3, with
// the HP of that level.
TEST_F(Shops, HireAHero)
{
    auto j = play(toshop + "30 down\n31\n35 down\n36\n40 space\n41\n50 space\n51\n60 esc\n61\n70 esc\n71\n", 90,
                  {"--shot", "45:hire.bmp"});
    EXPECT_EQ(j["partyslots"][1], 2);
    EXPECT_EQ(j["heronames"][1], "Bram");
    EXPECT_EQ(j["gold"], 150);
    EXPECT_EQ(j["herostats"][1]["cur"][12], 3);
    EXPECT_NE(shot("hire.bmp"), 0u);
}

// The innkeeper: Pay costs 25; the party stays.
TEST_F(Shops, StayAtTheInn)
{
    auto j = play("5 left\n6\n10 space\n11\n25 space\n26\n35 space\n36\n", 60, {"--shot", "30:inn.bmp"});
    EXPECT_EQ(j["gold"], 175);
    EXPECT_NE(shot("inn.bmp"), 0u);
    // Any arrow toggles the answer: Cancel pays nothing.
    auto c = play("5 left\n6\n10 space\n11\n25 space\n26\n30 up\n31\n35 space\n36\n", 60);
    EXPECT_EQ(c["gold"], 200);
}

// The shop front's borrowed screens: each shows, and each hands back to the
// menu over a freshly drawn backdrop, the same page as before. Two frames
// are compared at a time, for the cursor's two colours.
TEST_F(Shops, EquipMapAndTeamFromTheShopFront)
{
    const std::string equip = "30 down\n31\n33 down\n34\n36 down\n37\n39 down\n40\n42 space\n43\n55 esc\n56\n";
    // Any key leaves the map overview; the shop front ignores left.
    const std::string map = "60 down\n61\n63 down\n64\n66 space\n67\n75 left\n76\n";
    const std::string team = "80 down\n81\n84 space\n85\n95 esc\n96\n";
    std::string back;
    for (int f = 100; f <= 118; f += 3) back += std::to_string(f) + " up\n" + std::to_string(f + 1) + "\n";
    auto j = play(toshop + equip + map + team + back + "135 esc\n136\n", 140,
                  {"--shot", "25:a.bmp", "--shot", "26:b.bmp", "--shot", "50:equip.bmp", "--shot", "90:team.bmp", "--shot",
                   "125:c.bmp", "--shot", "126:d.bmp"});
    EXPECT_EQ(j["gold"], 200);
    EXPECT_EQ(j["textbox"], nullptr);   // left the shop, no box reopened
    const std::set<uint32_t> front = {shot("a.bmp"), shot("b.bmp")};
    EXPECT_EQ(front.size(), 2u);
    EXPECT_EQ(front, (std::set<uint32_t>{shot("c.bmp"), shot("d.bmp")}));
    for (const char* s : {"equip.bmp", "team.bmp"}) {
        EXPECT_NE(shot(s), 0u) << s;
        EXPECT_EQ(front.count(shot(s)), 0u) << s;
    }
    EXPECT_NE(shot("equip.bmp"), shot("team.bmp"));
}

// A sword from shop 0, then the inn over the villager's script: Save into
// slot 1, then a stay, whose script closes the shop. The same game with its
// title screen shown loads slot 1 and has the shop's stock as it was saved.
TEST_F(Shops, SaveAtTheInnThenLoadFromTheTitle)
{
    const std::string buy = toshop + "30 space\n31\n40 down\n41\n45 space\n46\n55 esc\n56\n60 esc\n61\n";
    const std::string inn = "65 up\n66\n70 space\n71\n";
    const std::string save = "80 down\n81\n83 space\n84\n90 down\n91\n93 space\n94\n";
    const std::string stay = "100 up\n101\n103 space\n104\n110 space\n111\n";
    auto j = play(buy + inn + save + stay, 130, {"--shot", "78:inn.bmp", "--shot", "88:slots.bmp", "--shot", "106:stay.bmp"});
    EXPECT_EQ(j["gold"], 200 - 40 - 30);
    EXPECT_EQ(j["globals"][10], 1);            // the inn's script ran
    EXPECT_EQ(j["shopstock"]["0"], (nlohmann::json{-1, 3, -1, -1}));
    EXPECT_EQ(count(j, 2), 1);
    const std::set<uint32_t> screens = {shot("inn.bmp"), shot("slots.bmp"), shot("stay.bmp")};
    EXPECT_EQ(screens.size(), 3u);
    EXPECT_EQ(screens.count(0), 0u);

    // The save file as the kit reads it: slot 1 holds the state before the stay.
    ASSERT_TRUE(fs::exists(dir / "shops.sav"));
    const std::string cmd = std::string(VD_KIT) + " save-dump " + (dir / "shops.sav").string() + " > " + (dir / "dump.json").string();
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    auto d = nlohmann::json::parse(e2e::readwhole((dir / "dump.json").string()));
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0]["slot"], 0);
    EXPECT_EQ(d[0]["gold"], 160);
    EXPECT_EQ(d[0]["shop_stock"], (nlohmann::json{{"0.0", -1}, {"0.1", 3}, {"0.2", -1}, {"0.3", -1}}));

    fs::copy_file(titled->path / "shops.rpg", dir / "shops.rpg", fs::copy_options::overwrite_existing);
    auto loaded = play("3 enter\n4\n15 enter\n16\n", 40);
    EXPECT_EQ(loaded["gold"], 160);
    EXPECT_EQ(loaded["globals"][10], 0);
    EXPECT_EQ(loaded["shopstock"], j["shopstock"]);
    EXPECT_EQ(loaded["inventory"], j["inventory"]);
    EXPECT_EQ(loaded["partyslots"], j["partyslots"]);
}

} // namespace
