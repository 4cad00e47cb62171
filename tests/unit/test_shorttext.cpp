// A text kept in place while short reads the same as a std::string built by
// the same steps, across the in-place limit both ways and when it is written
// from a view of itself.
#include "util/shorttext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(ShortText, ReadsAsTheSameStepsOnAString)
{
    const std::string limit(ShortText::inplace, 'x');
    struct Step { bool append; std::string with; };
    const std::vector<std::vector<Step>> runs = {
        {{false, "miss"}},
        {{false, "40"}, {true, " "}, {true, "Sweep"}},
        {{false, limit}, {true, ""}},
        {{false, limit}, {true, "y"}, {true, "zz"}},                   // crosses the limit while appending
        {{false, limit + "tail"}, {false, "short again"}},             // long, then short
        {{false, std::string(200, 'q')}, {true, "!"}, {false, ""}},
        {{false, "fail"}, {true, std::string(ShortText::inplace - 4, 'b')}, {true, "c"}},
    };
    for (const auto& run : runs) {
        ShortText t;
        std::string want;
        for (const Step& s : run) {
            if (s.append) { t += s.with; want += s.with; }
            else { t = s.with; want = s.with; }
            ASSERT_EQ(t.view(), want);
            ASSERT_EQ(t.size(), want.size());
            ASSERT_EQ(t.empty(), want.empty());
            ASSERT_EQ(t.str(), want);
        }
        t.clear();
        EXPECT_TRUE(t.empty());
        EXPECT_EQ(t, "");
    }
}

TEST(ShortText, AssignedFromItselfAndCopied)
{
    ShortText t("Stole a thing");
    t = t.view().substr(6);   // overlapping: the tail moves to the front
    EXPECT_EQ(t, "a thing");
    ShortText longer(std::string(40, 'L'));
    ShortText copy = longer;
    longer = "s";
    EXPECT_EQ(copy, std::string(40, 'L'));
    EXPECT_EQ(longer, "s");
}

TEST(ShortText, RoomTakesWhatIsWrittenInPlace)
{
    ShortText t(std::string(50, 'w'));   // even after a long text
    char* p = t.room();
    p[0] = '+';
    p[1] = '7';
    t.written(2);
    EXPECT_EQ(t, "+7");
    EXPECT_EQ(t.size(), 2u);
}

} // namespace
