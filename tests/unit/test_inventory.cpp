/*
 * Checks the item slots, the inventory part of the state dump and the expansion of text codes. The
 * tables involved are global, so each test calls allocatestate first, fills in what it needs and
 * reads the tables back directly.
 */
#include "state/dumpstate.h"
#include "state/gamestate.h"
#include "world/inventory.h"
#include "state/textcodes.h"

#include <gtest/gtest.h>

TEST(Inventory, AddTopsUpThenFillsAndLosesTheRest)
{
    allocatestate();
    inventory[2] = {1, 7, 95, ""};
    // Slot 2 takes 4 of the 10 to reach the limit of 99, and the other 6 open the first free slot,
    // 0.
    additem(7, 10);
    EXPECT_EQ(inventory[2].count, 99);
    EXPECT_EQ(inventory[0].item, 7);
    EXPECT_EQ(inventory[0].count, 6);
    EXPECT_EQ(inventory[0].text.size(), 11u);
    EXPECT_EQ(inventory[0].text.substr(8), std::string("\x01") + " 6");
    for (auto& s : inventory) s = {1, 1, 99, ""};
    inventory[5] = {1, 2, 98, ""};
    additem(2, 5);
    EXPECT_EQ(inventory[5].count, 99);   // one fits; four are lost
    EXPECT_EQ(countitem(2), 99);
}

TEST(Inventory, RemoveAcrossSlotsAndBadItems)
{
    allocatestate();
    additem(3, 120);
    // 120 items lie as 99 and 21. Removing 100 empties slot 0 and takes 1 from slot 1, leaving 20,
    // so the next request for 50 reports only 20.
    EXPECT_EQ(removeitem(3, 100), 100);
    EXPECT_EQ(inventory[0].used, 0);
    EXPECT_EQ(inventory[0].text, std::string(11, ' '));
    EXPECT_EQ(inventory[1].count, 20);
    EXPECT_EQ(removeitem(3, 50), 20);
    additem(256, 1);
    additem(-1, 1);
    EXPECT_EQ(countitem(256), 0);
    EXPECT_EQ(inventory[0].used, 0);
}

TEST(Inventory, DumpListsUsedSlots)
{
    allocatestate();
    additem(4, 2);
    auto j = dumpstate();
    ASSERT_TRUE(j.contains("inventory"));
    EXPECT_EQ(j["inventory"], nlohmann::json::parse(R"([{"slot":0,"item":4,"count":2}])"));
    EXPECT_TRUE(j.contains("npcs"));
    EXPECT_TRUE(j["textbox"].is_null());
}

TEST(TextCodes, Table)
{
    allocatestate();
    globals[5] = 42;
    globals[0] = -3;
    partyslots[3] = 6;   // hero 5 in slot 3, the first occupied active slot
    // Names are kept by party slot, not by hero, so ${H5} has to find hero 5 in slot 3 first.
    heronames[3] = "Bo";
    scripttexts[2].text = "key";
    // A malformed code stays as it was written, while a well-formed one with a number out of range
    // or an empty slot expands to nothing.
    struct Case { const char* in; const char* out; } cases[] = {
        {"${V5}", "42"}, {"${v0}!", "-3!"}, {"${X5}", "${X5}"}, {"${V}", "${V}"}, {"${V00}", "-3"},
        {"${Vx}", "${Vx}"}, {"${H5}${P3}${C0}", "BoBoBo"}, {"${P40}.", "."}, {"${C1}.", "."},
        {"${S2}${S32}", "key"}, {"${V1025}", ""}, {"a${V5", "a${V5"}, {"${V5}${V5}", "4242"},
    };
    for (const Case& c : cases) EXPECT_EQ(expandtextcodes(c.in), c.out) << c.in;
}
