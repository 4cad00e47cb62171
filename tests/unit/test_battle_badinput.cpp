// Records from outside that are short, missing or out of range: a log line
// and a sound default, never a crash, a hang or a previous record's data.
#include "unit/battletesting.h"

#include <fstream>
#include <sstream>

namespace {

// Feeds short, missing and out-of-range records to the battle code and checks the fallback values
// and the log. The fixture fills the JSON documents and calls ready; a test may then overwrite or
// delete the written files, and must do so before setupbattle, which reads them. debuglogtext
// returns the whole of g_debug.txt from the working directory, so a test can search it for a
// message.
std::string debuglogtext()
{
    std::ifstream in("g_debug.txt");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct BattleBadInput : BattleGame {
    void SetUp() override
    {
        BattleGame::SetUp();
        heroesdoc["heroes"] = {{{"name", "Ada"}, {"stats", {{"hp", {50, 999}}, {"attack", {200, 999}}}}}};
        attacksdoc["attacks"] = {{{"name", "Odd"}, {"targetstat", 0}}};
        // Big has 30 HP and bit 56 so that a slot wrongly keeping the previous enemy's data would
        // show them.
        enemiesdoc["enemies"] = {
            {{"name", "Big"}, {"stats", {{"hp", 30}}}, {"gold", 9}, {"bits", {56}}},
            {{"name", "Hydra"}, {"stats", {{"hp", 1}}}, {"spawn", {{"ondeath", 1}, {"onhit", 1}, {"count", 8}}}},
        };
        // The first formation asks for enemy 30 where only enemies 0 and 1 exist.
        formationsdoc["formations"] = {
            {{"enemies", {{{"enemy", 0}, {"x", 10}, {"y", 10}}, {{"enemy", 30}, {"x", 10}, {"y", 60}}}}},
            {{"enemies", {{{"enemy", 1}, {"x", 10}, {"y", 10}}}}},
        };
        ready(1);
    }
};

TEST_F(BattleBadInput, AMissingEnemyReadsAsEmptyNotAsThePreviousOne)
{
    ForcedRandom r({}, 0.5);
    setupbattle(b, 0, 0);
    EXPECT_EQ(b.name[4], "Big");
    EXPECT_EQ(b.name[5], "");
    EXPECT_EQ(b.stats.max(5, bstat::hp), 0);
    EXPECT_FALSE(fighterbit(b, 5, 56));
    // A slot takes four formation words, so word 4 is the second slot's enemy, and 0 there means
    // empty.
    EXPECT_EQ(b.formation[4], 0) << "an enemy with nothing in it falls at once";
    EXPECT_NE(debuglogtext().find("enemy 30 missing"), std::string::npos);
}

TEST_F(BattleBadInput, OutOfRangeSizeAndAttackWords)
{
    // Enemy 0 with a negative size; attack 0 changing stat 99 and costing item 900.
    auto e = readfilebytes(dir / "dt1.tmp");
    // Low byte first, 0xfd 0xff is 0xfffd, which is -3 as a signed word.
    e[2 * 55] = 0xfd;
    e[2 * 55 + 1] = 0xff;
    writefilebytes(dir / "dt1.tmp", e);
    auto a = readfilebytes(dir / "test.dt6");
    a[2 * atkword::targetstat] = 99;
    writefilebytes(dir / "test.dt6", a);
    ForcedRandom r({}, 0.5);
    setupbattle(b, 0, 0);
    EXPECT_EQ(b.sprite[4].width, 34);
    herocommand(b, 0, 1, {4});
    b.delay[0] = 0;
    for (int f = 0; f < 30; ++f) battleframe(b, BattleFrameInput{});
    EXPECT_TRUE(b.previousTargets.get(0, 4)) << "the attack was made";
    EXPECT_EQ(b.stats.cur(4, bstat::hp), 30) << "an attack on no stat changes none";
    const std::string log = debuglogtext();
    EXPECT_NE(log.find("size -3 out of range"), std::string::npos);
    EXPECT_NE(log.find("attack 0: out of range: target stat 99"), std::string::npos);
    // The second search starts one character past the first match, so finding nothing proves a
    // single line.
    EXPECT_EQ(log.find("target stat 99", log.find("target stat 99") + 1), std::string::npos) << "one line, not one a hit";
}

TEST_F(BattleBadInput, EnemiesThatSpawnThemselvesStopAtEightSlots)
{
    ForcedRandom r({}, 0.0);
    setupbattle(b, 1, 0);
    b.stats.cur(0, bstat::aim) = 100;
    b.attacker = 0;
    b.attack = makeattack({{atkword::targetsetting, 1}}, {atkbit::novariation});
    b.elements = {};
    b.elements[0] = true;
    int most = 0;
    for (int round = 0; round < 20; ++round) {
        // Hydra names itself for both kinds of spawn, so the hits here and the deaths below each
        // try to add more of it.
        for (int t = firstenemy; t < fighters; ++t) {
            b.firsttarget = false;
            applyhit(b, 0, t);
        }
        int present = 0;
        for (int s = 0; s < enemyslots; ++s) present += b.formation[static_cast<size_t>(4 * s)] != 0;
        most = std::max(most, present);
        deathprocessing(b);
    }
    EXPECT_EQ(most, 8);
    EXPECT_EQ(b.outcome, 0) << "each death brings another";
}

TEST_F(BattleBadInput, ShortAndMissingFormationFiles)
{
    writefilebytes(dir / "for.tmp", Bytes{2, 0, 5});   // not even one record
    ForcedRandom r;
    // Without a usable record the slots stay empty and the battle is over at once.
    setupbattle(b, 0, 0);
    EXPECT_EQ(b.outcome, 1);
    EXPECT_EQ(b.formation[0], 0);
    std::filesystem::remove(dir / "for.tmp");
    setupbattle(b, 0, 0);
    EXPECT_EQ(b.outcome, 1);
}

} // namespace
