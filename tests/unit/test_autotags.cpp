#include "state/gamestate.h"
#include "world/autotags.h"
#include "world/inventory.h"

#include <gtest/gtest.h>

TEST(HeroTags, RosterAliveLeaderActive)
{
    allocatestate();
    herotags[4] = {10, 11, 12, 13};
    herotags[7] = {20, 21, 22, 23};
    herotags[8] = {0, 1, 30, 0};   // tag numbers below 2 change nothing
    partyslots[10] = 5;            // hero 4 in reserve with 0 HP
    partyslots[2] = 8;             // hero 7 leads from slot 2
    herostats[2].cur[0] = 3;
    partyslots[3] = 9;
    settag(1, true);
    updateherotags();
    EXPECT_TRUE(readtag(10));
    EXPECT_FALSE(readtag(11));
    EXPECT_FALSE(readtag(12));
    EXPECT_FALSE(readtag(13));
    for (int t : {20, 21, 22, 23}) EXPECT_TRUE(readtag(t)) << t;
    EXPECT_FALSE(readtag(30));     // hero 8 is not the leader
    EXPECT_TRUE(readtag(1));
    partyslots[2] = 0;
    updateherotags();
    EXPECT_FALSE(readtag(20));
    EXPECT_TRUE(readtag(30));
}

TEST(HeroTags, SharedTagEndsWithTheHigherHero)
{
    allocatestate();
    herotags[1] = {40, 0, 0, 0};
    herotags[2] = {40, 0, 0, 0};
    partyslots[0] = 2;             // hero 1 in the party, hero 2 not
    updateherotags();
    EXPECT_FALSE(readtag(40));
}

TEST(ItemTags, InventoryEquipmentAndSharedTags)
{
    allocatestate();
    itemtags[3] = {50, 51, 52, 53};
    itemtags[4] = {60, 61, 62, 63};
    itemtags[5] = {0, 61, 0, 0};
    equipment[12][1] = 4;          // item 3 equipped by a reserve hero
    additem(5, 1);                 // item 5 names tag 61 too
    updateitemtags();
    EXPECT_TRUE(readtag(50));
    EXPECT_FALSE(readtag(51));
    EXPECT_TRUE(readtag(52));
    EXPECT_FALSE(readtag(53));
    EXPECT_TRUE(readtag(61));
    EXPECT_FALSE(readtag(60));
    equipment[1][0] = 5;           // item 4 in the active party
    updateitemtags();
    EXPECT_TRUE(readtag(63));
    EXPECT_TRUE(readtag(60));
}
