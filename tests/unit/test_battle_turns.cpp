// Turns: the time gauge and statuses, enemy attack choice, automatic
// targeting, deaths with their order and spawning, running away.
#include "unit/battletesting.h"

#include <utility>
#include <vector>

namespace {

struct BattleTurns : BattleGame {
    void SetUp() override
    {
        BattleGame::SetUp();
        attacksdoc["attacks"] = {
            {{"name", "Bite"}},
            {{"name", "Roar"}, {"mpcost", 5}},
            {{"name", "Flee"}},
        };
        enemiesdoc["enemies"] = {
            {{"name", "Rat"}, {"stats", {{"hp", 10}, {"speed", 5}}}, {"gold", 3}, {"experience", 4}},
            {{"name", "Mother"}, {"stats", {{"hp", 10}}}, {"spawn", {{"ondeath", 0}, {"count", 2}}}},
            {{"name", "Spark"}, {"stats", {{"hp", 10}}}, {"spawn", {{"onelement", {0}}, {"count", 1}}}},
        };
        write();
        partyslots[0] = 1;
        putfighter(b, 0, 100);
    }
    void putenemy(int slot, int enemy)
    {
        b.formation[static_cast<size_t>(4 * slot)] = enemy + 1;
        loadenemyintoslot(b, slot);
    }
};

TEST_F(BattleTurns, GaugeFillsWithSpeedAndStandsStillWhenAsked)
{
    putenemy(0, 0);
    b.stats.cur(0, bstat::speed) = 250;
    b.now = b.statusclock = 0;
    for (int f = 0; f < 3; ++f) runtimegauge(b);
    EXPECT_EQ(b.readyMeter[0], 750);
    EXPECT_EQ(b.ready[0], 0);
    runtimegauge(b);
    EXPECT_EQ(b.ready[0], 1);

    // Option 13: any open hero menu stops time while an enemy is present.
    gen[genword::options] = 1 << optionbit::pauseanymenu;
    b.heromenu = 0;
    b.readyMeter[4] = 0;
    runtimegauge(b);
    EXPECT_EQ(b.readyMeter[4], 0);
    b.stats.cur(4, bstat::hp) = 0;
    EXPECT_FALSE(timefrozen(b)) << "with no enemy present time runs";
}

TEST_F(BattleTurns, StunAndPoisonOnTheirClocks)
{
    b.stats.cur(0, bstat::speed) = 0;
    b.stats.cur(0, bstat::stun) = 995;       // stunned by 5: five seconds
    b.stats.cur(0, bstat::poison) = 990;     // poisoned by 10
    b.statusTick[0] = {0, 0};
    b.now = b.statusclock = 0;
    b.stats.cur(0, bstat::speed) = 100;
    runtimegauge(b);
    EXPECT_EQ(b.readyMeter[0], 0) << "a stunned fighter's meter stands";
    b.stats.cur(0, bstat::speed) = 0;
    ForcedRandom r({}, 0.5);
    int frame = 0;
    while (b.stats.cur(0, bstat::hp) == 100 && frame < 1000) {
        runtimegauge(b);
        ++frame;
    }
    EXPECT_EQ(frame, 200) << "100 from the first frame, then Speed 0 still ticks by 7";
    EXPECT_EQ(b.stats.cur(0, bstat::hp), 90);
    for (int s = 1; s <= 5; ++s) {
        b.now = s * 1.01;
        runtimegauge(b);
    }
    EXPECT_EQ(b.stats.cur(0, bstat::stun), 1000);
}

TEST_F(BattleTurns, EnemyAttackLists)
{
    putenemy(0, 0);
    putenemy(1, 0);
    auto lists = [&](std::array<int, 15> w) {
        for (int k = 0; k < 15; ++k) enemyword(b, 4, 92 + k) = w[static_cast<size_t>(k)];
    };
    struct { const char* what; std::array<int, 15> words; int32_t hp; bool alone; int want; } cases[] = {
        {"normal list", {1, 0, 0, 0, 0, 2, 0, 0, 0, 0, 3, 0, 0, 0, 0}, 10, false, 1},
        {"desperation below a fifth", {1, 0, 0, 0, 0, 3, 0, 0, 0, 0, 2, 0, 0, 0, 0}, 1, false, 3},
        {"alone wins", {1, 0, 0, 0, 0, 3, 0, 0, 0, 0, 3, 0, 0, 0, 0}, 1, true, 3},
        {"empty alone list falls back to desperation", {1, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 1, true, 3},
        {"empty desperation list falls back to normal", {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 1, false, 1},
    };
    for (auto& c : cases) {
        lists(c.words);
        b.stats.cur(4, bstat::hp) = c.hp;
        b.sprite[5].v = c.alone ? 0 : 1;
        b.queuedAttack[4] = 0;
        ForcedRandom r;
        chooseenemyaction(b, 4);
        EXPECT_EQ(b.queuedAttack[4], c.want) << c.what;
    }
    // Empty words are drawn again: 0.1 lands on word 92 (empty), 0.9 on 96.
    lists({0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    b.stats.cur(4, bstat::hp) = 10;
    b.sprite[5].v = 1;
    {
        ForcedRandom r({0.1, 0.9});
        chooseenemyaction(b, 4);
        EXPECT_EQ(b.queuedAttack[4], 1);
        EXPECT_EQ(b.readyMeter[4], 0);
    }
}

TEST_F(BattleTurns, EnemyTurnWithoutAnAttackItCanUse)
{
    putenemy(0, 0);
    enemyword(b, 4, 92) = 2;   // Roar costs 5 MP; the rat has none
    for (bool turnused : {false, true}) {
        if (turnused) setfighterbit(b, 4, 55);
        b.ready[4] = 1;
        b.readyMeter[4] = 1000;
        ForcedRandom r;
        chooseenemyaction(b, 4);
        EXPECT_EQ(b.queuedAttack[4], 0);
        EXPECT_EQ(b.ready[4], turnused ? 0 : 1) << "bit 55 " << turnused;
        EXPECT_EQ(b.enemychoosing, -1);
    }
}

TEST_F(BattleTurns, AutomaticTargets)
{
    partyslots[1] = partyslots[2] = 1;
    putfighter(b, 1, 0);
    putfighter(b, 2, 100);
    b.sprite[1].v = 0;
    putenemy(0, 0);
    putenemy(1, 0);
    putenemy(2, 0);
    b.sprite[5].untargetable = 1;
    const Attack foe = makeattack({{atkword::targetclass, 0}});
    pickeverytarget(b, 0, foe);
    EXPECT_EQ(targetcount(b, 0), 2);
    EXPECT_EQ(b.targets[0][0], 4);
    EXPECT_EQ(b.targets[0][1], 6) << "untargetable enemies are left out, the rest in index order";
    pickeverytarget(b, 4, foe);
    EXPECT_EQ(targetcount(b, 4), 2) << "enemies hit the standing heroes";

    // A hundred failed draws leave the last candidate in place.
    {
        ForcedRandom r({}, 0.3);   // always hero slot 1, which is down
        pickonetarget(b, 4, foe);
        EXPECT_EQ(b.targets[4][0], 1);
        EXPECT_EQ(r.drawn, 100);
    }
    // Class 2 on an untargetable enemy still aims at itself.
    pickonetarget(b, 5, makeattack({{atkword::targetclass, 2}}));
    EXPECT_EQ(b.targets[5][0], 5);
    // With every hero down the list stays empty.
    b.stats.cur(0, bstat::hp) = b.stats.cur(2, bstat::hp) = 0;
    pickeverytarget(b, 4, foe);
    EXPECT_EQ(targetcount(b, 4), 0);
}

TEST_F(BattleTurns, NearestTargetOnAnAxisWithTiesToTheLowerIndex)
{
    for (int t : {4, 5, 6}) {
        b.targetMask[static_cast<size_t>(t)] = 1;
        b.sprite[static_cast<size_t>(t)].y = 50;
    }
    b.sprite[4].x = 100;
    b.sprite[5].x = 60;
    b.sprite[6].x = 60;
    b.sprite[6].y = 90;
    EXPECT_EQ(nearesttarget(b, 4, 3), 5) << "5 and 6 both stand 40 to the left";
    EXPECT_EQ(nearesttarget(b, 4, 1), -1);
    EXPECT_EQ(nearesttarget(b, 5, 2), 6);
    EXPECT_EQ(nearesttarget(b, 6, 0), 4) << "4 and 5 both stand 40 above";
}

TEST_F(BattleTurns, DeathOrderBossesAndTheOutcome)
{
    putenemy(0, 0);
    putenemy(1, 0);
    setfighterbit(b, 4, 56);   // the boss
    setfighterbit(b, 5, 58);   // lives only beside it
    b.stats.cur(4, bstat::hp) = 0;
    ForcedRandom r({}, 0.99);   // no drops
    deathprocessing(b);
    EXPECT_EQ(b.stats.cur(5, bstat::hp), 0);
    EXPECT_GT(b.dying[5], 0);
    EXPECT_EQ(b.outcome, 1);
    EXPECT_EQ(b.rewardgold, 6) << "both pay their gold once";
    deathprocessing(b);
    EXPECT_EQ(b.rewardgold, 6);

    // Both sides down in one pass: the hero pass comes last.
    b.outcome = 0;
    putenemy(0, 0);
    b.stats.cur(4, bstat::hp) = 0;
    b.stats.cur(0, bstat::hp) = 0;
    deathprocessing(b);
    EXPECT_EQ(b.outcome, 2);
}

TEST_F(BattleTurns, SpawningOnDeathFillsTheLowestFreeSlots)
{
    putenemy(2, 1);   // the mother in slot 2
    b.stats.cur(6, bstat::hp) = 0;
    b.elements[0] = true;
    ForcedRandom r({}, 0.99);
    deathprocessing(b);
    EXPECT_EQ(b.formation[0], 1);
    EXPECT_EQ(b.formation[4], 1);
    EXPECT_EQ(b.name[4], "Rat");
    EXPECT_EQ(b.formation[8], 0) << "the mother's slot is cleared after the spawn";
    EXPECT_EQ(b.outcome, 0) << "the newcomers keep the battle going";

    // A full formation has no free slot until a dead enemy's slot is cleared.
    for (int s = 0; s < enemyslots; ++s) putenemy(s, s == 7 ? 1 : 0);
    EXPECT_EQ(spawnenemies(b, 1, 3), 0);
    b.stats.cur(11, bstat::hp) = 0;
    deathprocessing(b);
    EXPECT_EQ(b.formation[28], 0);
}

TEST_F(BattleTurns, SpawningOnAHitByElement)
{
    putenemy(0, 2);   // spawns a rat when hit by element 0 (flag 1)
    b.elements = {};
    b.elements[0] = true;
    spawnonhit(b, 4);
    EXPECT_EQ(b.formation[4], 0) << "a non-elemental hit spawns nothing here";
    b.elements[0] = false;
    b.elements[1] = true;
    spawnonhit(b, 4);
    spawnonhit(b, 4);
    EXPECT_EQ(b.formation[4], 1);
    EXPECT_EQ(b.formation[8], 1) << "the word is kept: each hit spawns again";
}

// Any of the nine flags can spawn: the lowest set flag whose word names an
// enemy does, and only once a hit.
TEST_F(BattleTurns, SpawningOnAHitTakesTheLowestFlagWithAWord)
{
    struct Case {
        std::vector<int> flags;
        std::vector<std::pair<int, int32_t>> words;   // flag, enemy + 1
        int32_t want;                                 // what comes into slot 1
    } cases[] = {
        {{8}, {{8, 1}}, 1},
        {{2, 5}, {{2, 1}, {5, 2}}, 1},
        {{2, 5}, {{5, 2}}, 2},
        {{0, 7}, {{1, 1}, {3, 2}}, 0},
        {{}, {{0, 1}, {8, 1}}, 0},
        {{0, 1, 2, 3, 4, 5, 6, 7, 8}, {{6, 2}, {7, 1}}, 2},
    };
    for (const Case& c : cases) {
        putenemy(0, 0);
        b.formation[4] = 0;
        b.elements = {};
        for (int j : c.flags) b.elements[static_cast<size_t>(j)] = true;
        for (auto [j, w] : c.words) enemyword(b, 4, enemyw::spawnhit + j) = w;
        enemyword(b, 4, enemyw::spawncount) = 1;
        spawnonhit(b, 4);
        EXPECT_EQ(b.formation[4], c.want) << "first flag " << (c.flags.empty() ? -1 : c.flags[0]);
        EXPECT_EQ(b.formation[8], 0) << "one spawn a hit";
    }
}

TEST_F(BattleTurns, RunningAway)
{
    putenemy(0, 0);
    b.stats.cur(0, bstat::speed) = 10;
    b.readyMeter[0] = 500;
    // Without the run control the counter falls back.
    runaway(b, true, false);
    EXPECT_EQ(b.runcounter, 0);
    // An enemy that forbids it stops the count at 4.
    setfighterbit(b, 4, 57);
    for (int k = 0; k < 4; ++k) runaway(b, true, true);
    EXPECT_EQ(b.runcounter, 0);
    EXPECT_EQ(b.cannotruntimer, 10);
    // Otherwise each frame past 4 is a chance of c / (400 + enemy Speed).
    b.bits[4] = {};
    {
        ForcedRandom r({0.99, 0.01});
        for (int k = 0; k < 5; ++k) runaway(b, true, true);
        EXPECT_EQ(b.fleecounter, 0);
        EXPECT_EQ(b.readyMeter[0], 480);
        runaway(b, true, true);   // 0.01 * 405 < 6
    }
    EXPECT_EQ(b.fleecounter, 2) << "set to 1, then the walk-off frame counts it";
    EXPECT_EQ(b.runcounter, 2);
    EXPECT_EQ(b.sprite[0].moveX, 10);
}

} // namespace

namespace {

TEST_F(BattleTurns, TheHeroTargetCursor)
{
    putenemy(0, 0);
    putenemy(1, 0);
    putenemy(2, 0);
    b.sprite[4].x = 10;
    b.sprite[5].x = 40;
    b.sprite[6].x = 70;
    b.sprite[6].untargetable = 1;
    auto start = [&](int setting, std::initializer_list<int> bits = {}) {
        b.queuedAttack[0] = 1;
        b.heromenu = 0;
        settargetmask(b, 0, makeattack({{atkword::targetsetting, setting}}, bits));
    };
    TargetControls right, left, use, cancel;
    right.right = left.left = use.use = cancel.cancel = true;

    // One target, moved with the arrows; untargetable enemies are not in the mask.
    start(0);
    ASSERT_TRUE(b.targeting);
    EXPECT_EQ(b.targetcursor, 4);
    EXPECT_EQ(b.targetMask[6], 0);
    runtargetselection(b, 0, right);
    EXPECT_EQ(b.targetcursor, 5);
    runtargetselection(b, 0, right);
    EXPECT_EQ(b.targetcursor, 5) << "nothing further right, and this attack cannot spread";
    runtargetselection(b, 0, use);
    EXPECT_FALSE(b.targeting);
    EXPECT_EQ(targetcount(b, 0), 1);
    EXPECT_EQ(b.targets[0][0], 5);
    EXPECT_EQ(b.heromenu, -1);

    // Spreadable: past the last candidate it spreads; the other way undoes it.
    start(2);
    runtargetselection(b, 0, left);
    EXPECT_TRUE(b.spreadall);
    runtargetselection(b, 0, right);
    EXPECT_FALSE(b.spreadall);
    EXPECT_EQ(b.targetcursor, 4) << "the press that undoes the spread does not also move";
    runtargetselection(b, 0, left);
    runtargetselection(b, 0, use);
    EXPECT_EQ(targetcount(b, 0), 2);

    // Cancel drops the queued attack and keeps the menu.
    start(0);
    runtargetselection(b, 0, cancel);
    EXPECT_FALSE(b.targeting);
    EXPECT_EQ(b.queuedAttack[0], 0);
    EXPECT_EQ(b.heromenu, 0);

    // First target: confirmed at once, with no key.
    start(4);
    runtargetselection(b, 0, TargetControls{});
    EXPECT_EQ(b.targets[0][0], 4);

    // A wandering cursor: one or two steps a frame over the candidates.
    start(3);
    {
        ForcedRandom r({0.7, 0.1});
        runtargetselection(b, 0, TargetControls{});
        EXPECT_EQ(b.targetcursor, 4) << "two steps: 4, 5, back to 4";
        runtargetselection(b, 0, use);
        EXPECT_EQ(b.targets[0][0], 5);
    }
}

} // namespace
