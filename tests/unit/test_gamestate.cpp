#include "core/gamestate.h"

#include <gtest/gtest.h>

TEST(Bitset, ReadAcrossElementsAndOverflow)
{
    std::array<int32_t, 2> a{};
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
