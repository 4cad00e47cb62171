/*
 * Checks the bit arrays, tags, general data and start values of the game state. The state is
 * global and outlives a test, so tests that need a known start call allocatestate first.
 */
#include "state/gamestate.h"

#include <gtest/gtest.h>

TEST(Bitset, ReadAcrossElementsAndOverflow)
{
    std::array<int32_t, 2> a{};
    // An element holds 16 bits, so bit 16 counted from element 0 is bit 0 of element 1.
    setbit(a, 0, 16, true);
    EXPECT_EQ(a[1], 1);
    EXPECT_TRUE(readbit(a, 0, 16));
    std::array<int32_t, 1> one{};
    setbit(one, 0, 16, true);   // past the upper bound: unchanged
    EXPECT_EQ(one[0], 0);
}

TEST(Tags, ConditionTable)
{
    allocatestate();
    settag(5, true);
    // Tag 0 gives the default, 1 is false and -1 true whatever the default. Other numbers read the
    // tag, and a minus sign reverses it: tag 5 is on, so -5 is false.
    struct { int t; bool deflt; bool want; } cases[] = {
        {0, true, true}, {0, false, false}, {1, true, false}, {-1, false, true},
        {5, false, true}, {6, true, false}, {-5, true, false}, {-6, false, true},
    };
    for (auto& c : cases) EXPECT_EQ(istag(c.t, c.deflt), c.want) << "t=" << c.t;
}

TEST(GenData, PastTheLoadedSizeReadsZeroAndIgnoresWrites)
{
    gen.resize(10);
    gen[9] = 7;
    gen[10] = 99;
    EXPECT_EQ(gen[9], 7);
    EXPECT_EQ(gen[10], 0);
    EXPECT_EQ(gen.size(), 10);
}

#include "unit/tempdir.h"

TEST(Bitset, OverflowLineInTheDebugLog)
{
    ScratchDir d;
    auto old = std::filesystem::current_path();
    // The overflow line goes to g_debug.txt in the current directory, so the test moves to a
    // scratch directory and back.
    std::filesystem::current_path(d.path);
    std::array<int32_t, 1> one{};
    setbit(one, 0, 16, true);
    setbit(one, 0, 15, true);
    std::array<int32_t, 3> three{};
    setbit(three, 1, 40, true);   // element 3 of a 0..2 array
    std::filesystem::current_path(old);
    EXPECT_EQ(one[0], 0x8000);
    EXPECT_EQ(three, (std::array<int32_t, 3>{}));
    EXPECT_EQ(readwhole(d / "g_debug.txt"),
              "setbit overflow: ub 0, w 0, b 16\nsetbit overflow: ub 2, w 1, b 40\n");
}

TEST(GameState, AllocateClearsAndSetsStartValues)
{
    // Values are spoiled first, so that the checks prove allocatestate resets them.
    globals[1024] = 5;
    heronames[40] = "x";
    npcs[300].x = 3;
    gen.resize(3);
    drawpage = 0;
    topscript = 4;
    allocatestate();
    EXPECT_EQ(globals[1024], 0);
    EXPECT_EQ(heronames[40], "");
    EXPECT_EQ(npcs[300].x, 0);
    EXPECT_EQ(gen.size(), 105);
    EXPECT_EQ(drawpage, 1);
    EXPECT_EQ(vispage, 0);
    EXPECT_EQ(frameperiod, 80);
    EXPECT_EQ(topscript, -1);
}
