// The shop rules on a small game of five items and two heroes: remaining
// stock, what is on offer, buying, the price and description lines, sale
// prices and sales, the shop and stock records as the game stores them.
#include "data/records.h"
#include "gamefixture.h"
#include "herorecord.h"
#include "item.h"
#include "recordwriter.h"
#include "shop.h"
#include "shop/stock.h"
#include "state/gamestate.h"
#include "state/session.h"
#include "world/inventory.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

// Items: 0 Fists, 1 Potion (7), 2 Sword (60), 3 Pearl (1), 4 Relic (kept, never sold).
struct ShopTest : ::testing::Test {
    TempDir dir{true};
    GameFixture game;
    Shop shop;

    void SetUp() override
    {
        allocatestate();
        session.workingdir = dir.path.string();
        session.archinym = "test";
        session.gamebase = (dir / "test").string();
        nlohmann::json items = {{"items",
                                 {{{"name", "Fists"}},
                                  {{"name", "Potion"}, {"value", 7}, {"description", "Heals a little, tastes of mud."}},
                                  {{"name", "Sword"}, {"value", 60}},
                                  {{"name", "Pearl"}, {"value", 1}},
                                  {{"name", "Relic"}, {"value", 500}, {"consumed", "keep"}}}}};
        game.addgamelump("itm", encodeitems(items));
        nlohmann::json hero = {{"name", "Bram"}, {"level", 2}};
        game.addgamelump("dt0", makeherolump({{"heroes", {hero, hero}}}, "heroes"));
        game.writefolder(dir.path);
        shop.number = 5;
        gold = 100;
    }
    StockEntry& entry(int e, int kind, int number, int price, int start = -1)
    {
        StockEntry& w = shop.entries[static_cast<size_t>(e)];
        w = {};
        w[stockword::kind] = kind;
        w[stockword::number] = number;
        w[stockword::price] = price;
        w[stockword::startstock] = start;
        shop.last = std::max(shop.last, e);
        return w;
    }
    int32_t left(int e) { return shopstock[5][static_cast<size_t>(e)]; }
};

TEST_F(ShopTest, RemainingStockIsSetOnceFromTheStartingStock)
{
    // starting stock -> remaining as kept
    // (the most a saved game keeps is 32767: 32766 left)
    const int starts[][2] = {{-1, -1}, {0, 1}, {2, 3}, {1, 2}, {32767, 32767}, {-7, -7}};
    for (int e = 0; e < 6; ++e) entry(e, 0, 1, 0, starts[e][0]);
    entry(6, 0, 1, 0, 5);
    shopstock[5][6] = 7;   // already known: kept
    initstock(shop);
    for (int e = 0; e < 6; ++e) EXPECT_EQ(left(e), starts[e][1]) << e;
    EXPECT_EQ(left(6), 7);
    EXPECT_EQ(left(7), 0);   // past the last entry: untouched
}

TEST_F(ShopTest, HiddenEntriesAgainstUnaffordableOnes)
{
    entry(0, 0, 1, 10);                        // offered
    entry(1, 0, 1, 10, 0);                     // starting stock 0: sold out
    entry(2, 1, 0, 10);                        // a hero in buy mode
    entry(3, 0, 1, 10)[stockword::buytag] = 40;   // tag 40 is off
    entry(4, 0, 77, 10);                       // no such item
    entry(5, 0, 1, 101);                       // dearer than the party's gold
    entry(6, 0, 1, 0)[25] = 4;                 // wants a Pearl the party lacks
    entry(7, 0, 1, 0)[25] = 78;                // trade-in item missing
    initstock(shop);
    Offer o = offertest(shop, 0);
    const bool hidden[] = {false, true, true, true, true, false, false, true};
    const bool cannot[] = {false, false, false, false, false, true, true, false};
    for (int e = 0; e < 8; ++e) {
        EXPECT_EQ(o.hidden[static_cast<size_t>(e)], hidden[e]) << e;
        if (!hidden[e]) {
            EXPECT_EQ(o.unaffordable[static_cast<size_t>(e)], cannot[e]) << e;
        }
    }
    settag(40, true);
    additem(3, 1);
    o = offertest(shop, 0);
    EXPECT_FALSE(o.hidden[3]);
    EXPECT_FALSE(o.unaffordable[6]);

    // Hire mode: heroes only, and none with four heroes in the party.
    Offer h = offertest(shop, 1);
    EXPECT_FALSE(h.hidden[2]);
    EXPECT_TRUE(h.hidden[0]);
    EXPECT_FALSE(h.unaffordable[2]);
    partyslots = {1, 1, 1, 1};
    EXPECT_TRUE(offertest(shop, 1).unaffordable[2]);
}

TEST_F(ShopTest, BuyingTakesGoldAndTradeInsAndCountsTheStockDown)
{
    StockEntry& w = entry(0, 0, 2, 30, 2);
    w[25] = 4, w[30] = 1;                      // two Pearls
    w[stockword::boughttag] = 50;
    entry(1, 0, 1, 5);
    initstock(shop);
    additem(3, 5);
    ASSERT_EQ(buyentry(shop, 0, 0), BuyResult::bought);
    EXPECT_EQ(gold, 70);
    EXPECT_EQ(countitem(3), 3);
    EXPECT_EQ(countitem(2), 1);
    EXPECT_EQ(left(0), 2);                     // one left
    EXPECT_TRUE(readtag(50));
    ASSERT_EQ(buyentry(shop, 0, 0), BuyResult::bought);
    EXPECT_EQ(left(0), 1);                     // sold out
    Offer o = offertest(shop, 0);
    EXPECT_TRUE(o.hidden[0]);
    EXPECT_EQ(buyentry(shop, 0, 0), BuyResult::cannotafford);
    EXPECT_EQ(gold, 40);
    // Unlimited stock never runs out; too little gold is refused.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(buyentry(shop, 0, 1), BuyResult::bought);
    EXPECT_EQ(left(1), -1);
    EXPECT_EQ(buyentry(shop, 0, 1), BuyResult::cannotafford);
    EXPECT_EQ(gold, 0);
}

TEST_F(ShopTest, AFullInventoryRefusesABuyUnlessATradeInFreesASlot)
{
    for (auto& s : inventory) s = InventorySlot{1, 0, 99, ""};
    inventory[197] = InventorySlot{1, 3, 1, ""};   // one Pearl
    entry(0, 0, 1, 10);
    StockEntry& w = entry(1, 0, 2, 10);
    w[25] = 4;                                 // a Pearl for the Sword
    initstock(shop);
    EXPECT_EQ(buyentry(shop, 0, 0), BuyResult::noroom);
    EXPECT_EQ(gold, 100);
    EXPECT_EQ(inventory[197].item, 3);
    EXPECT_EQ(buyentry(shop, 0, 1), BuyResult::bought);
    EXPECT_EQ(gold, 90);
    EXPECT_EQ(inventory[197].item, 2);
    // A stack not yet full takes one more.
    inventory[3].count = 98;
    inventory[3].item = 1;
    EXPECT_EQ(buyentry(shop, 0, 0), BuyResult::bought);
    EXPECT_EQ(inventory[3].count, 99);
}

TEST_F(ShopTest, NegativePricesNeverRaiseGoldPastItsCap)
{
    entry(0, 0, 1, -2000000000);
    initstock(shop);
    gold = 1999999000;
    ASSERT_EQ(buyentry(shop, 0, 0), BuyResult::bought);
    EXPECT_EQ(gold, 2000000000);
    changegold(-5000000000LL);
    EXPECT_EQ(gold, 0);
}

TEST_F(ShopTest, HiringPutsTheHeroInTheFirstEmptySlot)
{
    partyslots[0] = 1;
    partyslots[1] = 1;
    herostats[0].cur[statword::level] = 4;
    herostats[1].cur[statword::level] = 7;
    entry(0, 1, 1, 20);
    initstock(shop);
    ASSERT_EQ(buyentry(shop, 1, 0), BuyResult::bought);
    EXPECT_EQ(partyslots[2], 2);
    EXPECT_EQ(heronames[2], "Bram");
    EXPECT_EQ(gold, 80);
    EXPECT_EQ(hirelevel(-1), 4);   // (4 + 7 + 2) / 3 rounded
    EXPECT_EQ(hirelevel(9), 9);
}

TEST_F(ShopTest, TheCursorAfterASellOut)
{
    Offer o;
    o.hidden.set();
    for (int e : {1, 4, 6}) o.hidden[static_cast<size_t>(e)] = false;
    // cursor -> where it goes once hidden (previous offered, else the next)
    const int cases[][2] = {{4, 4}, {5, 4}, {1, 1}, {0, 1}, {7, 6}, {49, 6}};
    for (auto [from, to] : cases) EXPECT_EQ(cursorafter(o, from, 49), to) << from;
    o.hidden[4] = true;
    EXPECT_EQ(cursorafter(o, 4, 49), 1);
    o.hidden.set();
    EXPECT_EQ(cursorafter(o, 3, 49), -1);
}

TEST_F(ShopTest, PriceLines)
{
    struct Case {
        int price, mode;
        std::vector<std::pair<int, int>> trades;   // item + 1, stored count
        std::string line;
    } cases[] = {
        {0, 0, {}, ""},
        {30, 0, {}, "30 "},
        {30, 0, {{4, 0}}, "30  and a Pearl"},
        {30, 0, {{4, 2}}, "30  and 3 Pearl"},
        {0, 0, {{4, 0}, {2, 1}}, "Trade for Pearl and 2 Potion"},
        {0, 1, {{4, 0}}, "Joins for Pearl"},
        {0, 0, {{4, -9}}, "Trade for Pearl"},   // a count below one is one
    };
    for (const Case& c : cases) {
        StockEntry w{};
        w[stockword::price] = c.price;
        const int at[4][2] = {{25, 30}, {31, 32}, {33, 34}, {35, 36}};
        for (size_t t = 0; t < c.trades.size(); ++t)
            w[static_cast<size_t>(at[t][0])] = c.trades[t].first, w[static_cast<size_t>(at[t][1])] = c.trades[t].second;
        EXPECT_EQ(priceline(w, c.mode), c.line);
    }
    // Past 38 characters the line breaks at the last space from 38 back to 20.
    const std::string longline = "1000 Gold and a Pearl and 2 Potion and 3 Sword";
    EXPECT_EQ(splitpriceline(longline), (std::array<std::string, 2>{"1000 Gold and a Pearl and 2 Potion and", "3 Sword"}));
    const std::string nospace(40, 'x');
    EXPECT_EQ(splitpriceline(nospace)[1], "");
}

TEST_F(ShopTest, DescriptionsWrapAtASpaceDashCommaOrStop)
{
    const std::array<std::string, 3> cases[] = {
        {"Short and sweet.", "Short and sweet.", ""},
        {"Heals a little, tastes of mud.", "Heals a little,", "tastes of mud."},
        {"A blade-shaped thing", "A blade-shaped", "thing"},
        {"Sharpened-steelblade", "Sharpened-", "steelblade"},
        {"Superextraordinarily", "Superextraordinari", ""},
        {"Twelve chars ok more", "Twelve chars ok", "more"},
    };
    for (const auto& c : cases) EXPECT_EQ(wrapdescription(c[0]), (std::array<std::string, 2>{c[1], c[2]})) << c[0];
}

// Inventory: slot 0 Potions, 1 a Sword, 2 Pearls, 3 a Relic.
struct SellTest : ShopTest {
    SalePrices p;
    void SetUp() override
    {
        ShopTest::SetUp();
        additem(1, 3);
        additem(2, 1);
        additem(3, 2);
        additem(4, 1);
    }
};

TEST_F(SellTest, PricesAndWhatCannotBeSold)
{
    StockEntry& a = entry(0, 0, 2, 0);
    a[stockword::saleprice] = 10;
    StockEntry& b = entry(1, 0, 2, 0);
    b[stockword::saleprice] = 50;              // the last entry's price stands
    StockEntry& h = entry(2, 1, 1, 0);
    h[stockword::saleprice] = 99;              // a hero entry sets no price ...
    h[stockword::sellcondition] = 60;          // ... but its condition holds for item 1
    initstock(shop);
    computesaleprices(shop, p);
    EXPECT_EQ(p.price[0], 3);                  // worth 7
    EXPECT_TRUE(p.cannot[0]);                  // tag 60 off
    EXPECT_EQ(p.price[1], 50);
    EXPECT_EQ(p.price[2], 0);
    EXPECT_TRUE(p.cannot[3]);                  // kept items never sell
    EXPECT_EQ(saleinfo(shop, p, 0), "CANNOT SELL");
    EXPECT_EQ(saleinfo(shop, p, 1), "Worth 50 ");
    EXPECT_EQ(saleinfo(shop, p, 2), "Worth Nothing");
    EXPECT_EQ(saleinfo(shop, p, 10), "");      // empty slot
    EXPECT_FALSE(sellslot(shop, p, 3));
    b[stockword::salerule] = salerule::refuse;
    computesaleprices(shop, p);
    EXPECT_TRUE(p.cannot[1]);
}

TEST_F(SellTest, TradeLinesInTheInfo)
{
    StockEntry& a = entry(0, 0, 2, 0);
    a[stockword::saleprice] = 5;
    a[stockword::exchangeitem] = 5;            // item 4
    StockEntry& b = entry(1, 0, 2, 0);
    b[stockword::saleprice] = 5;
    b[stockword::exchangeitem] = 2, b[stockword::exchangecount] = 2;
    StockEntry& c = entry(2, 0, 3, 0);
    c[stockword::exchangeitem] = 2;
    initstock(shop);
    computesaleprices(shop, p);
    EXPECT_EQ(saleinfo(shop, p, 1), "Worth 5  and a Relic and 3 Potion");
    EXPECT_EQ(saleinfo(shop, p, 2), "Trade for Potion");
}

TEST_F(SellTest, EachSaleRule)
{
    // rule, remaining before, remaining after
    const int cases[][3] = {{0, 3, 3}, {1, 3, -1}, {2, 1, 2}, {2, 4, 5}, {2, -1, -1}, {2, 32767, 32767}};
    for (auto [rule, before, after] : cases) {
        allocatestate();
        additem(2, 1);
        gold = 10;
        StockEntry& w = entry(0, 0, 2, 0);
        w[stockword::saleprice] = 40;
        w[stockword::salerule] = rule;
        w[stockword::exchangeitem] = 4, w[stockword::exchangecount] = 1;
        w[stockword::soldtag] = -70;
        settag(70, true);
        shopstock[5][0] = before;
        SalePrices q;
        computesaleprices(shop, q);
        ASSERT_TRUE(sellslot(shop, q, 0)) << rule;
        EXPECT_EQ(left(0), after) << rule << " " << before;
        EXPECT_EQ(gold, 50);
        EXPECT_EQ(countitem(3), 2);             // two Pearls in exchange
        EXPECT_EQ(countitem(2), 0);
        EXPECT_FALSE(readtag(70));
    }
}

TEST_F(SellTest, GoldIsCappedAndCountsGoDownOneAtATime)
{
    gold = 1999999990;
    entry(0, 0, 1, 0)[stockword::saleprice] = 50;
    computesaleprices(shop, p);
    ASSERT_TRUE(sellslot(shop, p, 0));
    EXPECT_EQ(gold, 2000000000);
    EXPECT_EQ(inventory[0].count, 2);
    sellslot(shop, p, 0);
    sellslot(shop, p, 0);
    EXPECT_FALSE(inventory[0].used);
    EXPECT_FALSE(sellslot(shop, p, 0));
    EXPECT_EQ(saleinfo(shop, p, 0), "");
}

TEST_F(SellTest, ASaleNeverClearsAFlagWhileTheScreenIsOpen)
{
    StockEntry& sword = entry(0, 0, 2, 0);
    sword[stockword::soldtag] = 80;            // selling the sword sets tag 80 ...
    sword[stockword::saleprice] = 1;
    StockEntry& pearl = entry(1, 0, 3, 0);
    pearl[stockword::sellcondition] = 80;      // ... which the pearl waits for
    StockEntry& potion = entry(2, 0, 1, 0);
    potion[stockword::sellcondition] = 81;     // the potion waits for tag 81
    settag(81, true);
    pearl[stockword::soldtag] = -81;           // which selling a pearl clears
    computesaleprices(shop, p);
    EXPECT_TRUE(p.cannot[2]);
    ASSERT_TRUE(sellslot(shop, p, 1));
    EXPECT_TRUE(readtag(80));
    EXPECT_TRUE(p.cannot[2]);                  // still marked
    SalePrices fresh;
    computesaleprices(shop, fresh);            // the screen opened again
    ASSERT_FALSE(fresh.cannot[2]);
    EXPECT_FALSE(fresh.cannot[0]);
    ASSERT_TRUE(sellslot(shop, fresh, 2));
    EXPECT_TRUE(fresh.cannot[0]);              // tag 81 cleared: marked at once
}

// Stored records: short, missing, out of range, odd entry sizes.
TEST_F(ShopTest, ShopAndStockRecordsAsStored)
{
    nlohmann::json doc = {{"shops",
                           {{{"name", "Goods"}, {"services", {"buy", "inn"}}, {"innprice", 12},
                             {"stock", {{{"name", "Potion"}, {"item", 1}, {"price", 10}, {"stock", 3},
                                         {"tradein", {{{"item", 3}}, {{"item", 2}}, {{"item", 1}}, {{"item", 4}, {"count", 2}}}}},
                                        {{"name", "Bram"}, {"hero", 1}, {"price", 50}}}}}}}};
    for (int size : {84, 64, 0, 65535, 300}) {
        game.extra.lumps.clear();
        game.addlump("binsize.bin", binsizelump({120, size}));
        if (size >= 2) {
            ShopLumps l = encodeshops(doc, size, {}, {});
            game.addgamelump("sho", l.sho);
            game.addgamelump("stf", l.stf);
        }
        game.writefolder(dir.path);
        Shop s;
        ASSERT_TRUE(loadshop(0, s)) << size;
        EXPECT_EQ(s.name, "Goods");
        if (size == 0) {
            // Entries of no size: nothing to read, the shop still opens.
            EXPECT_EQ(s.names[0], "");
            EXPECT_EQ(s.entries[0][stockword::number], 0);
            continue;
        }
        EXPECT_EQ(s.rec[shopword::services], 9);
        EXPECT_EQ(s.rec[shopword::innprice], 12);
        EXPECT_EQ(s.last, 1);
        EXPECT_EQ(s.names[0], "Potion");
        EXPECT_EQ(s.entries[0][stockword::startstock], 3);
        EXPECT_EQ(s.names[1], "Bram");
        EXPECT_EQ(s.entries[1][stockword::kind], 1);
        // 64-byte entries keep the first trade-in only; 84 and more all four.
        auto t = tradeins(s.entries[0]);
        EXPECT_EQ(t[0].item, 3);
        EXPECT_EQ(t[3].item, size == 64 ? -1 : 4);
        EXPECT_EQ(t[3].count, size == 64 ? 0 : 2);
    }
    Shop none;
    EXPECT_FALSE(loadshop(100, none));
    EXPECT_FALSE(loadshop(-1, none));
    EXPECT_TRUE(loadshop(7, none));            // past the file: an empty shop
    EXPECT_EQ(none.rec[shopword::services], 0);
}

TEST_F(ShopTest, LastEntryIndexOutOfRangeLeavesNoEntries)
{
    std::vector<std::vector<int32_t>> recs = {std::vector<int32_t>(20, 0), std::vector<int32_t>(20, 0)};
    recs[0][16] = 60;
    recs[1][16] = -3;
    game.addgamelump("sho", wordrecordfile(recs, 20));
    game.writefolder(dir.path);
    for (int n : {0, 1}) {
        Shop s;
        ASSERT_TRUE(loadshop(n, s));
        EXPECT_EQ(s.last, -1);
        initstock(s);
        EXPECT_FALSE(offertest(s, 0).any());
    }
}

} // namespace
