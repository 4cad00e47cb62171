/*
 * Checks the level arithmetic against fixed numbers: experience for the next level, a stat between
 * its low and high figures, the eight level MP counts and rounding.
 */
#include "state/gamestate.h"
#include "util/arith.h"
#include "world/levels.h"

#include <gtest/gtest.h>

TEST(Levels, ExperienceCurve)
{
    const int want[] = {30, 41, 54, 70, 89, 112, 139, 172, 211, 258, 315, 383};
    for (int l = 0; l < 12; ++l) EXPECT_EQ(experiencefornextlevel(l), want[l]) << "level " << l;
    EXPECT_LT(experiencefornextlevel(51), 1000000);   // the curve reaches the cap a few levels later
    EXPECT_EQ(experiencefornextlevel(60), 1000000);
    EXPECT_EQ(experiencefornextlevel(99), 1000000);
}

TEST(Levels, StatAtLevel)
{
    // Level 0 gives the low figure and 99 the high one, while a negative level gives 0 rather than
    // the low figure.
    struct { int level, low, high, want; } cases[] = {
        {0, 10, 999, 10}, {1, 10, 999, 13}, {10, 10, 999, 46}, {50, 10, 999, 334},
        {98, 10, 999, 982}, {99, 10, 999, 999}, {-1, 10, 999, 0},
    };
    for (auto& c : cases) EXPECT_EQ(statatlevel(c.level, c.low, c.high), c.want) << "level " << c.level;
}

TEST(Levels, LevelMpTable)
{
    struct { int level; std::array<int32_t, 8> want; } cases[] = {
        {0, {1, 0, 0, 0, 0, 0, 0, 0}},
        {9, {4, 3, 2, 1, 0, 0, 0, 0}},
        {35, {8, 7, 6, 5, 4, 3, 2, 1}},
        {99, {23, 20, 17, 14, 11, 8, 5, 2}},
    };
    for (auto& c : cases) {
        // The result is left in the shared levelmp table, in the row given by the first argument.
        recomputelevelmp(2, c.level);
        EXPECT_EQ(levelmp[2], c.want) << "level " << c.level;
    }
}

TEST(Levels, RoundHalfEven)
{
    // Ties go to the even neighbour, so 4.5 and 3.5 both give 4.
    EXPECT_EQ(roundhalfeven(4.5), 4);
    EXPECT_EQ(roundhalfeven(3.5), 4);
    EXPECT_EQ(roundhalfeven(-2.5), -2);
    EXPECT_EQ(roundhalfeven(1e12), INT32_MAX);
}
