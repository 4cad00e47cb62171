#include "gamefixture.h"
#include "recordwriter.h"
#include "state/gamestate.h"
#include "state/session.h"
#include "world/herojoin.h"
#include "world/levels.h"
#include "unit/freshrun.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// A working directory holding one hero record (hero 0) and one item record
// (item 2, the hero's weapon), with the fields a join reads.
struct HeroJoin : FreshRun {
    TempDir dir{true};
    std::vector<int32_t> hero = std::vector<int32_t>(318, 0);
    std::vector<int32_t> weapon = std::vector<int32_t>(100, 0);

    void SetUp() override
    {
        FreshRun::SetUp();
        session.workingdir = dir.path.string();
        session.archinym = "test";
        session.gamebase = (dir.path / "test").string();
        hero[0] = 3;   // name "Ada" as wide text
        hero[1] = 'A';
        hero[2] = 'd';
        hero[3] = 'a';
        hero[17] = 4;  // battle picture and palette
        hero[18] = 5;
        hero[19] = 6;  // walkabout picture and palette
        hero[20] = 7;
        hero[21] = 2;  // starting level
        hero[22] = 2;  // default weapon: item 2
        hero[23] = 10; // HP at level 0 and 99
        hero[24] = 999;
        hero[47] = 9;  // spell list 0, slot 0: attack 8 + 1, learned at level 1 (stored 2)
        hero[48] = 2;
        hero[49] = 12; // slot 1: learned at level 5, not yet
        hero[50] = 6;
        hero[243] = 1; // spell list 0 is in use
        weapon[48] = 3;   // the weapon's attack for the battle menu
        weapon[52] = 21;  // weapon picture and palette
        weapon[53] = 22;
        weapon[54] = 5;   // +5 HP
    }
    void write()
    {
        writefilebytes(dir / "test.dt0", wordrecordfile({hero}, 318));
        writefilebytes(dir / "test.itm", wordrecordfile({weapon, weapon, weapon}, 100));
    }
};

TEST_F(HeroJoin, FillsTheSlotFromTheHeroRecord)
{
    write();
    addhero(1, 0);
    EXPECT_EQ(partyslots[0], 1);
    EXPECT_EQ(heronames[0], "Ada");
    EXPECT_EQ(herostats[0].cur[12], 2);
    EXPECT_EQ(herostats[0].cur[0], statatlevel(2, 10, 999) + 5);
    EXPECT_EQ(herostats[0].max[0], herostats[0].cur[0]);
    EXPECT_EQ(herostats[0].cur[13], 21);
    EXPECT_EQ(herostats[0].max[13], 22);
    EXPECT_EQ(equipment[0][0], 3);
    EXPECT_EQ(battlemenus[0], (std::array<int32_t, 6>{3, -1, -10, 0, 0, 0}));
    EXPECT_EQ(spelllists[0][0][0], 9);   // learned at level 1, the hero is 2
    EXPECT_EQ(spelllists[0][0][1], 0);   // learned at level 5
    EXPECT_EQ(heroexp[0][1], experiencefornextlevel(2));
    EXPECT_EQ(herostats[0].cur[14], 4);
    EXPECT_EQ(herostats[0].max[14], 6);
    EXPECT_EQ(herostats[0].max[15], 7);
    EXPECT_EQ(herostats[0].cur[16], 3);
}

TEST_F(HeroJoin, StartingLevelFromThePartysAverage)
{
    hero[21] = -1;
    write();
    struct { std::vector<int> levels; int want; } cases[] = {{{3, 6}, 4}, {{3, 4}, 4}, {{}, 0}};
    for (auto& c : cases) {
        allocatestate();
        for (size_t i = 0; i < c.levels.size(); ++i) {
            partyslots[i + 1] = 1;
            herostats[i + 1].cur[12] = c.levels[i];
        }
        addhero(1, 0);
        EXPECT_EQ(herostats[0].cur[12], c.want) << "party of " << c.levels.size();
    }
}

// The highest level a record can hold, with the widest statistics range and
// the largest weapon bonus either way: the statistic saturates.
TEST_F(HeroJoin, ExtremeRecordValuesSaturate)
{
    struct { int low, high, bonus; int32_t want; } cases[] = {
        {-32768, 32767, 32767, INT32_MAX}, {32767, -32768, -32768, INT32_MIN}};
    for (auto c : cases) {
        hero[21] = 32767;
        hero[23] = c.low;
        hero[24] = c.high;
        weapon[54] = c.bonus;
        write();
        addhero(1, 0);
        EXPECT_EQ(herostats[0].cur[0], c.want) << c.bonus;
    }
}

TEST_F(HeroJoin, MissingRecordsAndBadNumbersAreHarmless)
{
    addhero(1, 0);   // no hero file: a zeroed record joins, with a debug-log line
    EXPECT_EQ(partyslots[0], 1);
    EXPECT_EQ(herostats[0].cur[0], 0);
    addhero(0, 1);   // hero -1
    addhero(1, 41);  // past the party
    EXPECT_EQ(partyslots[1], 0);
}

} // namespace
