// Rewards: drops and the found-items list, gold and the experience split,
// level-ups across several levels with the spells they teach, and a hero who
// gets nothing this time growing nothing from the last award.
#include "world/levels.h"
#include "unit/battletesting.h"
#include "world/inventory.h"

namespace {

// Runs the reward code on a hand-built battle and compares exact numbers. collectrewards moves one
// enemy's gold, experience and drops from its data words into the battle; victory then pays the
// gold out and divides the experience among the heroes still standing. giveexperience turns
// experience into levels, and applylevelgains turns those levels into stats, HP and spells. The
// last two communicate through herostats: cur[12] holds the level and max[12] the levels just
// gained, so a test can set both and call applylevelgains alone.
struct BattleRewards : BattleGame {
    void SetUp() override
    {
        BattleGame::SetUp();
        heroesdoc["heroes"] = {
            {{"name", "Ada"}, {"stats", {{"hp", {10, 999}}, {"attack", {5, 500}}}},
             {"spelllists", {{{"name", "Magic"}, {"spells", {{{"attack", 0}, {"level", 2}}, {{"attack", 1}, {"level", 4}},
                                                             {{"attack", 2}, {"level", 40}}, {{"attack", 3}}}}}}}},
            {{"name", "Bo"}, {"stats", {{"hp", {20, 999}}}}},
        };
        itemsdoc["items"] = {{{"name", "Sword"}, {"bonus", {{"attack", 5}}}}};
        ready(2);
    }
};

TEST_F(BattleRewards, DropsAndTheFoundItemsList)
{
    putfighter(b, 4, 0);
    // Each draw must fall strictly below its percentage: 0.5 misses a chance of 50 and 0.49 hits
    // it, while a chance of 0 misses even on a draw of 0.0. The rare item comes only after the
    // first has missed, so the row with both at 100 yields item 7 alone. A want of -1 means no
    // drop.
    struct { int chance, rare; double r1, r2; int want; } cases[] = {
        {100, 100, 0.99, 0.0, 7}, {0, 100, 0.0, 0.99, 8}, {50, 0, 0.5, 0.0, -1}, {50, 20, 0.49, 0.0, 7}, {50, 20, 0.5, 0.19, 8},
    };
    for (auto& c : cases) {
        b.founditems = {};
        enemyword(b, 4, 58) = 7;
        enemyword(b, 4, 59) = c.chance;
        enemyword(b, 4, 60) = 8;
        enemyword(b, 4, 61) = c.rare;
        ForcedRandom r({c.r1, c.r2});
        collectrewards(b, 4);
        // With no drop expected both sides become 0, so the item number goes unchecked and the
        // count below decides.
        EXPECT_EQ(c.want < 0 ? 0 : b.founditems[0].item, c.want < 0 ? 0 : c.want) << c.chance << " " << c.rare;
        EXPECT_EQ(b.founditems[0].count, c.want < 0 ? 0 : 1);
    }
    // The same item three times is one entry of 3; a full list loses drops.
    b.founditems = {};
    enemyword(b, 4, 59) = 100;
    ForcedRandom r;
    for (int k = 0; k < 3; ++k) collectrewards(b, 4);
    EXPECT_EQ(b.founditems[0].count, 3);
    EXPECT_EQ(b.founditems[1].count, 0);
    // Items 20 to 36 fill the list without a 7, so the next drop can neither join an existing
    // entry nor find a free one.
    for (int k = 0; k < 17; ++k) b.founditems[static_cast<size_t>(k)] = FoundItem{20 + k, 1};
    collectrewards(b, 4);
    for (const FoundItem& f : b.founditems) EXPECT_NE(f.item, 7);
}

TEST_F(BattleRewards, GoldAndExperienceSaturate)
{
    putfighter(b, 4, 0);
    // Both sums overshoot their caps: 999990000 + 30000 is 1000020000, and 990000 + 30000 is
    // 1020000.
    enemyword(b, 4, 56) = 30000;
    enemyword(b, 4, 57) = 30000;
    b.rewardgold = 999990000;
    b.rewardexp = 990000;
    ForcedRandom r({}, 0.99);
    collectrewards(b, 4);
    EXPECT_EQ(b.rewardgold, 1000000000);
    EXPECT_EQ(b.rewardexp, 1000000);
    // The payout has a cap of its own: 999999999 plus the billion collected must still end at
    // 1000000000.
    gold = 999999999;
    b.stats.cur(0, bstat::hp) = 1;
    victory(b);
    EXPECT_EQ(gold, 1000000000);
}

TEST_F(BattleRewards, ExperienceSplitAmongTheStanding)
{
    struct { int32_t exp; int32_t hp0, hp1; int32_t want; } cases[] = {
        {101, 1, 1, 50},   // round(50.5) goes to the even neighbour
        {103, 1, 1, 52},   // round(51.5)
        {101, 1, 0, 101},
        {101, 0, 0, 0},    // nobody standing: nobody is given anything
    };
    for (auto& c : cases) {
        b.rewardexp = c.exp;
        b.stats.cur(0, bstat::hp) = c.hp0;
        b.stats.cur(1, bstat::hp) = c.hp1;
        // The pair is experience held and experience needed. A need of 100000 is far above these
        // awards, so no level-up consumes part of them and the first number shows the exact share.
        heroexp[0] = {0, 100000};
        heroexp[1] = {0, 100000};
        victory(b);
        EXPECT_EQ(b.expaward, c.want) << c.exp;
        EXPECT_EQ(heroexp[0][0], c.hp0 ? c.want : 0);
        EXPECT_EQ(heroexp[1][0], c.hp1 ? c.want : 0);
    }
}

TEST_F(BattleRewards, SeveralLevelsAtOnceWithTheSpellsOfEach)
{
    // Level 0 with 30 + 41 + 54 + 70 + 10 experience: four levels, 10 left over.
    herostats[0].cur[12] = 0;
    heroexp[0] = {0, experiencefornextlevel(0)};
    // Emptied so that spells found in the list afterwards can only come from this level-up.
    spelllists[0] = {};
    const int32_t attack = herostats[0].max[2];   // level 0 and the sword's +5
    // The 205 points are spent level by level: 175 left after 30, 134 after 41, 80 after 54 and 10
    // after 70, which is short of the need at level 4.
    giveexperience(0, 30 + 41 + 54 + 70 + 10);
    EXPECT_EQ(herostats[0].cur[12], 4);
    EXPECT_EQ(herostats[0].max[12], 4);
    EXPECT_EQ(heroexp[0][0], 10);
    EXPECT_EQ(heroexp[0][1], experiencefornextlevel(4));
    herostats[0].cur[0] = 3;
    applylevelgains(0, false, nullptr);
    EXPECT_EQ(herostats[0].max[0], statatlevel(4, 10, 999));
    EXPECT_EQ(herostats[0].cur[0], herostats[0].max[0]) << "a level-up refills HP";
    // Only the difference between the base values at levels 4 and 0 is added, so the sword's bonus
    // already in the maximum is counted once.
    EXPECT_EQ(herostats[0].max[2], attack + statatlevel(4, 5, 500) - statatlevel(0, 5, 500));
    // A list entry holds the attack number plus one, since 0 marks an empty place: attack 0 is
    // stored as 1 and attack 1 as 2.
    EXPECT_EQ(spelllists[0][0][0], 1);
    EXPECT_EQ(spelllists[0][0][1], 2);
    EXPECT_EQ(spelllists[0][0][2], 0) << "not until level 40";
    EXPECT_EQ(spelllists[0][0][3], 0) << "a spell without a level is never learned by levelling";
    EXPECT_TRUE(learnedspell(0, 0, 0));
    EXPECT_TRUE(learnedspell(0, 0, 1));
    EXPECT_FALSE(learnedspell(0, 0, 2));
    EXPECT_EQ(levelmp[0][0], 3);   // level 4: (3, 2, 0, ...)
    EXPECT_EQ(levelmp[0][1], 2);

    // Level 98 with a huge award stops at 99 and keeps the rest.
    herostats[1].cur[12] = 98;
    heroexp[1] = {5000000, experiencefornextlevel(98)};
    // An award of 0 still triggers the level check, because the experience already held exceeds
    // the need.
    giveexperience(1, 0);
    EXPECT_EQ(herostats[1].cur[12], 99);
    EXPECT_EQ(heroexp[1][0], 5000000 - experiencefornextlevel(98));
}

TEST_F(BattleRewards, AHeroGivenNothingGrowsNothing)
{
    // The last award gave hero 1 two levels; this time it is down.
    herostats[1].max[12] = 2;
    const int32_t maxhp = herostats[1].max[0];
    b.stats.cur(0, bstat::hp) = 5;
    b.stats.cur(1, bstat::hp) = 0;
    // The single point goes to hero 0, the only one standing. victory must also clear hero 1's old
    // count of gained levels, or those two levels would be applied again and refill its HP.
    b.rewardexp = 1;
    victory(b);
    EXPECT_EQ(herostats[1].max[12], 0);
    EXPECT_EQ(herostats[1].max[0], maxhp);
    EXPECT_EQ(b.stats.cur(1, bstat::hp), 0) << "no revival through a stale level-up";
}

TEST_F(BattleRewards, TheAlternativeLevelUpRuleAddsEquipmentAgain)
{
    equipment[0][0] = 1;   // the +5 Attack sword
    for (bool alt : {false, true}) {
        gen[genword::options] = alt ? 1 << optionbit::altlevelup : 0;
        // Level 1 with one level gained means growth from level 0 to 1. All three values are set
        // again in each round because applylevelgains changes the maximum.
        herostats[0].cur[12] = 1;
        herostats[0].max[12] = 1;
        herostats[0].max[2] = 100;
        applylevelgains(0, false, nullptr);
        EXPECT_EQ(herostats[0].max[2], 100 + statatlevel(1, 5, 500) - statatlevel(0, 5, 500) + (alt ? 5 : 0)) << alt;
    }
}

TEST_F(BattleRewards, OptionsKeepHpAndMpAfterALevelUp)
{
    gen[genword::options] = (1 << optionbit::nohpheal) | (1 << optionbit::nomprefill);
    herostats[0].cur[12] = 1;
    herostats[0].max[12] = 1;
    // HP 3 and MP 0 both lie below their maximums, so a refill that ignored the options would
    // show.
    herostats[0].cur[0] = 3;
    herostats[0].cur[1] = 0;
    herostats[0].max[1] = 10;
    applylevelgains(0, false, nullptr);
    EXPECT_EQ(herostats[0].cur[0], 3);
    EXPECT_EQ(herostats[0].cur[1], 0);
}

} // namespace
