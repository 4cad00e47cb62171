// The tile animation program: moves, waits, tag checks and the ten-operation
// limit per frame.
#include "state/gamestate.h"
#include "world/tileanim.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The codes used below are 0 end, 1 up, 2 down, 3 right, 4 left, 5 wait and 6 check a tag.
struct Op {
    int code, arg;
};

// A pattern takes 20 words: the first tile, the tag, nine codes from word 2 and nine arguments
// from word 11. Operations beyond nine are ignored, and words not set here keep their value, so
// allocatestate comes first to make the rest read as end.
void setpattern(int p, int first, int tag, const std::vector<Op>& ops)
{
    tileanimdefs[20 * p] = first;
    tileanimdefs[20 * p + 1] = tag;
    for (size_t i = 0; i < ops.size() && i < 9; ++i) {
        tileanimdefs[20 * p + 2 + i] = ops[i].code;
        tileanimdefs[20 * p + 11 + i] = ops[i].arg;
    }
}

}  // namespace

TEST(TileAnim, PatternsFrameByFrame)
{
    struct Case {
        const char* what;
        std::vector<Op> ops;
        int tag;
        std::vector<int> offsets;   // after each frame
    } cases[] = {
        {"first operation end never moves", {{0, 0}, {3, 5}}, 0, {0, 0, 0}},
        {"nine rights without a wait: ten per frame", {{3, 1}, {3, 1}, {3, 1}, {3, 1}, {3, 1}, {3, 1}, {3, 1}, {3, 1}, {3, 1}},
         0, {10, 20, 30}},
        {"end resets and the program runs on in the same frame", {{3, 1}, {5, 2}, {0, 0}}, 0, {1, 1, 1}},
        {"up and down move by rows", {{2, 2}, {5, 1}, {1, 1}, {5, 1}}, 0, {32, 16, 32}},
        {"left goes negative", {{4, 3}, {5, 1}}, 0, {-3, -3, -3}},
        {"moves accumulate until an end", {{4, 3}, {5, 1}, {4, 3}, {5, 1}, {4, 3}, {5, 1}}, 0, {-3, -6, -9, -3}},
        {"unknown codes just advance", {{9, 0}, {3, 2}, {5, 1}, {3, 2}, {5, 1}}, 0, {2, 4, 2}},
        {"stopped by its tag", {{3, 1}, {5, 1}}, -1, {0, 0, 0}},
        {"tag check fails: back to the start", {{3, 1}, {6, 1}, {3, 5}, {5, 1}}, 0, {0, 0, 0}},
        {"tag check holds", {{3, 1}, {6, -1}, {3, 5}, {5, 1}}, 0, {6, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        allocatestate();
        setpattern(1, 208 - 48, c.tag, c.ops);
        // In the case with a wait of 2, frame 1 moves to 1 and waits, frame 2 counts down, and
        // frame 3 finishes the wait, meets the end, resets to 0 and moves to 1 again. A negative
        // tag asks for the tag to be off, which it is here.
        for (size_t f = 0; f < c.offsets.size(); ++f) {
            animatetiles();
            EXPECT_EQ(tileanimstate[0][1], c.offsets[f]) << "frame " << f;
            EXPECT_EQ(tileanimstate[0][0], 0) << "pattern 0 is empty";
        }
        // The pattern's first tile, 160, plus its current offset.
        EXPECT_EQ(tileanimoffset(1), 160 + c.offsets.back());
    }
}

TEST(TileAnim, WaitCountsDownAndOperationIndexWraps)
{
    allocatestate();
    setpattern(0, 100, 0, {{5, 3}, {3, 1}});
    animatetiles();   // wait 3 set
    EXPECT_EQ(tileanimstate[2][0], 3);
    EXPECT_EQ(tileanimstate[1][0], 1);
    animatetiles();
    animatetiles();
    EXPECT_EQ(tileanimstate[0][0], 0);
    animatetiles();   // wait reaches 0: right, end resets, wait again
    EXPECT_EQ(tileanimstate[0][0], 0);
    EXPECT_EQ(tileanimstate[1][0], 1);
    EXPECT_EQ(tileanimstate[2][0], 3);
    // Corrupt saved state: an operation index outside 0..8 restarts the program.
    tileanimstate[1][0] = 40;
    tileanimstate[2][0] = 0;
    animatetiles();
    EXPECT_EQ(tileanimstate[1][0], 1);
    // Huge arguments wrap instead of overflowing.
    allocatestate();
    // Nine moves fill the program, so with no end the index wraps from 8 to 0 and the offset keeps
    // growing. 500 frames of ten moves of 32767 * 16 make 2621360000, which wraps to -1673607296.
    setpattern(0, 0, 0, {{2, 32767}, {2, 32767}, {2, 32767}, {2, 32767}, {2, 32767}, {2, 32767}, {2, 32767}, {2, 32767}, {2, 32767}});
    for (int i = 0; i < 500; ++i) animatetiles();
    EXPECT_EQ(tileanimstate[0][0], static_cast<int32_t>(uint32_t(500) * 10u * 32767u * 16u));
}
