// Around each hit: costs paid by the first inflict even on a miss, item and
// level-MP uses, tag rules, stealing, erased rewards, retargeting, chains.
#include "unit/battletesting.h"
#include "util/arith.h"
#include "util/debuglog.h"
#include "world/inventory.h"

#include <climits>
#include <string>
#include <vector>

namespace {

constexpr int nv = atkbit::novariation;

// Hero 0 against enemies 4 and 5, with a few attacks on file.
struct BattleAttack : BattleGame {
    void SetUp() override
    {
        BattleGame::SetUp();
        attacksdoc["attacks"] = {
            {{"name", "Hit"}, {"bits", {"novariation"}}, {"basestat", 5}},
            {{"name", "Chain"}, {"bits", {"novariation"}}, {"chain", {{"attack", 2}, {"chance", 100}}}},
            {{"name", "Followup"}, {"targetsetting", "all"}, {"bits", {"novariation"}}},
            {{"name", "Later"}, {"delay", 5}},
        };
        itemsdoc["items"] = {{{"name", "Herb"}}, {{"name", "Gem"}}};
        write();
        partyslots[0] = 1;
        putfighter(b, 0, 100);
        putfighter(b, 4, 30);
        putfighter(b, 5, 30);
    }
};

TEST_F(BattleAttack, CostsArePaidOnceByTheFirstInflictEvenOnAMiss)
{
    additem(0, 5);
    gold = 100;
    b.stats.cur(0, bstat::mp) = 20;
    b.stats.cur(0, bstat::focus) = 25;
    b.stats.cur(0, bstat::aim) = 0;
    b.stats.cur(4, bstat::dodge) = b.stats.cur(5, bstat::dodge) = 1000;   // every hit misses
    b.attacker = 0;
    b.attack = makeattack({{atkword::mpcost, 10}, {atkword::hpcost, 7}, {atkword::goldcost, 30},
                           {atkword::itemcost, 1}, {atkword::itemcost + 1, 2},      // two Herbs used
                           {atkword::itemcost + 2, 2}, {atkword::itemcost + 3, -1}}, // a Gem given
                          {nv});
    b.firsttarget = true;
    ForcedRandom r({}, 0.5);
    applyhit(b, 0, 4);
    applyhit(b, 0, 5);
    EXPECT_EQ(b.harm[4].text, "miss");
    EXPECT_EQ(b.stats.cur(0, bstat::mp), 12);   // 10 less a quarter for Focus
    EXPECT_EQ(b.stats.cur(0, bstat::hp), 93);
    EXPECT_EQ(gold, 70);
    EXPECT_EQ(b.harm[0].text, "30$");
    EXPECT_EQ(countitem(0), 3);
    EXPECT_EQ(countitem(1), 1);
}

TEST_F(BattleAttack, ItemAndLevelMpUsesAreSpentOnce)
{
    additem(0, 1);
    levelmp[0][2] = 3;
    b.usableItems.set(0, 0, true);
    b.itemInUse[0] = 0;
    b.levelMPInUse[0] = 3;   // spell level 2
    b.attacker = 0;
    b.attack = makeattack({{atkword::damagestyle, 4}});
    applyhit(b, 0, 4);
    applyhit(b, 0, 5);
    EXPECT_EQ(countitem(0), 0);
    EXPECT_FALSE(b.usableItems.get(0, 0));
    EXPECT_EQ(b.itemInUse[0], -1);
    EXPECT_EQ(levelmp[0][2], 2);
    EXPECT_EQ(b.levelMPInUse[0], 0);
}

TEST_F(BattleAttack, TagRulesByEventAndCondition)
{
    settag(40, true);
    b.attacker = 0;
    b.stats.cur(0, bstat::attack) = 100;
    // Rule 1: on a kill set tag 20; rule 2: on a hit, while tag 40 is off, clear tag 21.
    b.attack = makeattack({{atkword::tagrule1, 20}, {atkword::tagrule1 + 1, 4},
                           {atkword::tagrule2, -21}, {atkword::tagrule2 + 1, 2}, {atkword::tagrule2 + 2, -40}},
                          {nv});
    settag(21, true);
    ForcedRandom r;
    applyhit(b, 0, 4);
    EXPECT_TRUE(readtag(20));
    EXPECT_TRUE(readtag(21)) << "the condition (tag 40 off) does not hold";
    settag(40, false);
    applyhit(b, 0, 5);
    EXPECT_FALSE(readtag(21));
}

TEST_F(BattleAttack, Stealing)
{
    enemyword(b, 4, 17) = 0;     // once
    enemyword(b, 4, 18) = 1;     // a Gem
    enemyword(b, 4, 19) = 100;
    b.attack = makeattack({{atkword::damagestyle, 4}}, {atkbit::steal});
    ForcedRandom r;
    EXPECT_TRUE(stealattempt(b, 0, 4));
    EXPECT_EQ(countitem(1), 1);
    EXPECT_EQ(b.caption, "Stole Gem");
    EXPECT_FALSE(stealattempt(b, 0, 4));
    EXPECT_EQ(b.caption, "Has Nothing");

    // A full inventory: no "Stole", the enemy keeps its item.
    for (int s = 0; s < inventorysize; ++s) inventory[static_cast<size_t>(s)] = InventorySlot{1, 0, 99, ""};
    enemyword(b, 5, 17) = 0;
    enemyword(b, 5, 18) = 1;
    enemyword(b, 5, 19) = 100;
    EXPECT_FALSE(stealattempt(b, 0, 5));
    EXPECT_EQ(b.caption, "Cannot Steal ");
    EXPECT_EQ(enemyword(b, 5, 17), 0);
    EXPECT_EQ(countitem(1), 0);
}

TEST_F(BattleAttack, ErasedRewardsFlightAndRetargetAfterAKill)
{
    b.attacker = 0;
    b.stats.cur(0, bstat::attack) = 100;
    enemyword(b, 4, 56) = 10;
    enemyword(b, 4, 57) = 20;
    b.attack = makeattack({}, {nv, atkbit::eraserewards, atkbit::partyflees});
    b.targets[0][0] = 4;
    ForcedRandom r({}, 0.2);   // random enemy slots land on 4 + floor(0.2 * 8) = 5
    applyhit(b, 0, 4);
    EXPECT_EQ(enemyword(b, 4, 56), 0);
    EXPECT_EQ(enemyword(b, 4, 57), 0);
    EXPECT_EQ(b.fleecounter, 1);
    EXPECT_GT(b.dying[4], 0);
    EXPECT_EQ(b.targets[0][0], 5) << "the kill sends the attacker on to the living enemy";

    setfighterbit(b, 5, 57);   // an enemy that forbids running away
    b.fleecounter = 0;
    applyhit(b, 0, 4);
    EXPECT_EQ(b.fleecounter, 0);
    EXPECT_EQ(b.cannotruntimer, 10);
}

TEST_F(BattleAttack, ChainsStartAtOnceOrQueueWithTheirDelay)
{
    ForcedRandom r;
    b.attacker = 0;
    b.attackid = 1;
    b.targets[0][0] = 4;
    ASSERT_TRUE(beginattack(b));
    playattackheadless(b);
    EXPECT_EQ(b.attacker, 0) << "a chained attack without delay follows at once";
    EXPECT_EQ(b.attackid, 2);
    EXPECT_FALSE(b.animationbuilt);
    EXPECT_EQ(targetcount(b, 0), 2) << "the chain spreads to all, so it aims again";

    // A chain with a delay is queued instead.
    b.attack = makeattack({{atkword::chain, 4}, {atkword::chainchance, 100}}, {}, 9);
    b.attacker = -1;
    endattack(b, 0);
    EXPECT_EQ(b.queuedAttack[0], 4);
    EXPECT_EQ(b.delay[0], 5);

    // Not for a fallen attacker.
    b.queuedAttack[0] = 0;
    b.stats.cur(0, bstat::hp) = 0;
    endattack(b, 0);
    EXPECT_EQ(b.queuedAttack[0], 0);
}

std::vector<std::string> heardlog;
void hearlog(const std::string& line) { heardlog.push_back(line); }

// Played at once (no animation hooks), an attack of tens of thousands of hits
// on two targets lands no more hits than the animation's queue could hold
// ((8192 - 800) / (2 entries x 2 targets)), and says so; a small count is
// played in full.
TEST_F(BattleAttack, HugeHitCountsPlayedAtOnceAreCutAsTheAnimationCutsThem)
{
    const int32_t hp = 30000;   // stats are 16-bit
    auto play = [&](int32_t hits) {
        putfighter(b, 4, hp);
        putfighter(b, 5, hp);
        b.attackcache[7] = makeattack({{atkword::hits, hits}}, {nv, atkbit::exacthits}, 7);
        b.attacker = 0;
        b.attackid = 7;
        b.targets[0].fill(-1);
        b.targets[0][0] = 4;
        b.targets[0][1] = 5;
        ForcedRandom r({}, 0.5);
        EXPECT_TRUE(beginattack(b));
        playattackheadless(b);
        return hp - b.stats.cur(4, bstat::hp);
    };
    heardlog.clear();
    setdebuglogsink(hearlog);
    const int32_t perhit = play(1);   // attack 0 against defence 0: the least damage, 1
    ASSERT_EQ(perhit, 1);
    EXPECT_EQ(play(3), 3 * perhit);
    EXPECT_EQ(heardlog, std::vector<std::string>{});
    EXPECT_EQ(play(30000), 1848 * perhit);
    EXPECT_EQ(hp - b.stats.cur(5, bstat::hp), 1848 * perhit);
    setdebuglogsink(nullptr);
    EXPECT_EQ(heardlog, std::vector<std::string>{"attack 7: 30000 hits cut to 1848"});
}

TEST_F(BattleAttack, AnAttackOnInvisibleTargetsEndsWithoutEffectOrCost)
{
    b.stats.cur(0, bstat::mp) = 10;
    b.sprite[4].v = 0;
    b.attacker = 0;
    b.attackid = 0;
    b.targets[0][0] = 4;
    EXPECT_FALSE(beginattack(b));
    EXPECT_EQ(b.attacker, -1);
    EXPECT_EQ(b.stats.cur(0, bstat::mp), 10);
}

TEST_F(BattleAttack, HitsDrawnFromExtraHits)
{
    b.stats.cur(0, bstat::extrahits) = 3;
    b.targets[0][0] = 4;
    battleattack(b, 0);
    for (auto [r0, exact, want] : {std::tuple{0.0, false, 1}, std::tuple{0.99, false, 4}, std::tuple{0.99, true, 1}}) {
        ForcedRandom r({r0});
        b.attacker = 0;
        b.attackid = 0;
        b.attackcache[0].w[atkword::bits + 3] = exact ? 1 << 1 : 0;   // bit 49
        ASSERT_TRUE(beginattack(b));
        EXPECT_EQ(b.hits, want) << r0 << " " << exact;
    }
}

} // namespace

namespace {

// A fallen enemy's dying counter is half its width, a half going to the even
// side, whatever the width's sign or size.
TEST_F(BattleAttack, DyingCounterIsHalfTheWidthRoundedToEven)
{
    const int32_t widths[] = {34, 50, 80, 33, 35, 1, 3, 0, -1, -3, -34, INT32_MAX, INT32_MIN};
    for (int32_t w : widths) {
        putfighter(b, 4, 0);
        b.dying[4] = 0;
        b.sprite[4].width = w;
        startdying(b, 4);
        EXPECT_EQ(b.dying[4], roundhalfeven(w * 0.5)) << w;
    }
}

} // namespace
