// The inn and the shop front driven frame by frame from an input log: the
// inn's answer and price, the services a shop offers and its Exit entry.
#include "state/exit.h"
#include "gamefixture.h"
#include "item.h"
#include "gfx/display.h"
#include "gfx/replay.h"
#include "gfx/video.h"
#include "platform/platform.h"
#include "recordwriter.h"
#include "shop/shopscreens.h"
#include "state/gamestate.h"
#include "state/runopts.h"
#include "state/session.h"
#include "world/inventory.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

namespace {

struct ShopScreens : ::testing::Test {
    TempDir dir{true};
    GameFixture game;
    void SetUp() override
    {
        platform::setheadless(true);
        allocatestate();
        initgraphics();
        drawpage = 1;
        vispage = 0;
        resetframecount();
        runopts.frames = 200;   // a screen that never ends fails the test instead of hanging it
        session.workingdir = dir.path.string();
        session.archinym = "test";
        session.gamebase = (dir / "test").string();
    }
    void TearDown() override
    {
        stopinputlog();
        runopts.replay.clear();
        resetframecount();
        resetexitstate();
        closegraphics();
        resetdisplay();
        platform::setheadless(false);
    }
    void keys(const std::string& lines)
    {
        stopinputlog();
        resetframecount();
        std::ofstream(dir / "keys.log") << inputlogheader << "\n" << lines;
        runopts.replay = dir / "keys.log";
        std::string why;
        ASSERT_TRUE(startinputlog(&why)) << why;
    }
    // Runs s until it ends or the frames run out; the frames it took.
    int run(Screen& s, int most)
    {
        startscreen(s);
        for (int f = 0; f < most; ++f)
            if (!runframe(s)) return f;
        return most;
    }
};

TEST_F(ShopScreens, InnWithTooLittleGoldPaysNothing)
{
    gold = 49;
    keys("1 space\n2\n");
    InnScreen pay(50, 0);
    EXPECT_EQ(run(pay, 8), 8);   // Pay does nothing: still open
    EXPECT_EQ(pay.result, 0);
    EXPECT_EQ(gold, 49);

    // Any arrow toggles the answer; two bring it back. Use on Cancel leaves.
    keys("1 left\n2\n3 right\n4\n5 up\n6\n7 space\n8\n");
    InnScreen cancel(50, 0);
    EXPECT_LT(run(cancel, 20), 20);
    EXPECT_EQ(cancel.choice, 1);
    EXPECT_EQ(cancel.result, 0);
    EXPECT_EQ(gold, 49);
}

TEST_F(ShopScreens, InnPaysAndKeepsGoldInRange)
{
    // price, gold before, gold after
    const int64_t cases[][3] = {{50, 50, 0}, {-2000000000, 1000000000, 2000000000}};
    for (auto [price, before, after] : cases) {
        gold = static_cast<int32_t>(before);
        keys("1 space\n2\n");
        InnScreen inn(static_cast<int>(price), 0);
        EXPECT_EQ(run(inn, 5), 1);
        EXPECT_EQ(inn.result, -1);
        EXPECT_EQ(gold, after);
    }
}

TEST_F(ShopScreens, TheFrontListsItsServicesInOrderThenExit)
{
    // Shop 0 offers Buy, Inn and Team; shop 1 nothing; shop 2 only the inn.
    std::vector<std::vector<int32_t>> recs(3, std::vector<int32_t>(20, 0));
    recs[0][17] = 1 | 8 | 128;
    recs[2][17] = 8;
    recs[2][18] = 10;
    game.addgamelump("sho", wordrecordfile(recs, 20));
    game.writefolder(dir.path);

    keys("1 down\n2\n3 down\n4\n5 down\n6\n7 down\n8\n9 space\n10\n");
    ShopFront a(0, 0);
    EXPECT_LT(run(a, 20), 20);
    std::vector<std::string> names;
    for (auto& e : a.entries) names.push_back(e.first);
    EXPECT_EQ(names, (std::vector<std::string>{"Buy", "Inn", "Team", "Exit"}));
    EXPECT_EQ(a.cursor, 3);   // held at the Exit entry

    keys("");
    ShopFront none(1, 0);
    EXPECT_EQ(run(none, 5), 0);
    ShopFront bad(100, 0);
    EXPECT_EQ(run(bad, 5), 0);

    // A shop with a single service opens it at once and ends with it; the
    // stay heals the party.
    gold = 30;
    partyslots[0] = 1;
    herostats[0].max[statword::hp] = 40;
    herostats[0].cur[statword::hp] = 5;
    keys("5 space\n6\n");
    ShopFront inn(2, 0);
    EXPECT_EQ(run(inn, 10), 0);
    EXPECT_EQ(gold, 20);
    EXPECT_EQ(herostats[0].cur[statword::hp], 40);
    EXPECT_EQ(inn.fadecountdown, 1);   // the stay fades out and back in
}

// Twenty potions, two of them behind a tag that is off and the last one the
// only one left: the cursor steps over the hidden ones, the list of fifteen
// lines follows it, and a sell-out moves it to the entry before.
TEST_F(ShopScreens, TheBuyListStepsOverHiddenEntriesAndFollowsTheCursor)
{
    game.addgamelump("itm", encodeitems({{"items", {{{"name", "Fists"}}, {{"name", "Potion"}, {"value", 4}}}}}));
    game.writefolder(dir.path);
    Shop shop;
    shop.number = 3;
    shop.last = 19;
    for (int e = 0; e < 20; ++e) {
        StockEntry& w = shop.entries[static_cast<size_t>(e)];
        w[stockword::number] = 1;
        w[stockword::price] = 1;
        w[stockword::startstock] = e == 19 ? 1 : -1;
        if (e == 1 || e == 5) w[stockword::buytag] = 40;
        shop.names[static_cast<size_t>(e)] = "P" + std::to_string(e);
    }
    gold = 100;
    std::string log;
    for (int f = 1; f < 36; f += 2) log += std::to_string(f) + " down\n" + std::to_string(f + 1) + "\n";
    keys(log + "40 space\n41\n45 up\n46\n50 esc\n51\n");
    BuyScreen s(shop, shopmode::buy);
    startscreen(s);
    EXPECT_EQ(s.cursor, 0);
    auto until = [&](int frame) {
        while (framecount() < frame) ASSERT_TRUE(runframe(s)) << framecount();
    };
    until(37);
    // 18 offered entries (0, 2-4, 6-19): the cursor on the last, on the
    // 15th line of a list that starts at entry 4.
    EXPECT_EQ(s.cursor, 19);
    EXPECT_EQ(s.top, 4);
    EXPECT_EQ(s.details[0], "P19");
    until(43);
    EXPECT_EQ(gold, 99);
    EXPECT_EQ(countitem(1), 1);
    EXPECT_EQ(shopstock[3][19], 1);             // sold out
    EXPECT_TRUE(s.offer.hidden[19]);
    EXPECT_EQ(s.cursor, 18);
    until(48);
    EXPECT_EQ(s.cursor, 17);
    EXPECT_EQ(s.top, 4);
    EXPECT_LT(run(s, 10), 10);                  // cancel leaves
}

} // namespace
