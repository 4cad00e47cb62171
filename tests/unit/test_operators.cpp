/*
 * Checks the script interpreter's numbered operators by filling commandargs, calling
 * evaluateoperator and reading resultregister, errors or globals. A table covers the operators
 * with fixed results, a loop the random one, and a small script those that change variables.
 */
#include "scripttesting.h"

#include <climits>

namespace {
// Operators 4 to 6 wrap on overflow, while 1, the power, stops at INT_MAX (10 to the 20th) and
// gives 0 for a negative exponent. Operators 20 to 22 are logical: 3 and -2 give 1, not the
// bitwise 2.
struct OpCase { int op; int32_t a, b, want; };
const OpCase opcases[] = {
    {2, 7, -3, 1}, {2, -7, 3, -1}, {3, -7, 2, -3}, {3, INT_MIN, -1, INT_MIN}, {2, INT_MIN, -1, 0},
    {6, INT_MAX, 1, INT_MIN}, {5, INT_MIN, 1, INT_MAX}, {4, 65536, 65536, 0}, {4, INT_MIN, -1, INT_MIN},
    {1, 2, -1, 0}, {1, 0, 0, 1}, {1, 2, 10, 1024}, {1, 10, 20, INT_MAX}, {1, -2, 3, -8},
    {7, 6, 3, 5}, {8, 6, 3, 7}, {9, 6, 3, 2},
    {10, 4, 4, 1}, {11, 4, 4, 0}, {12, 3, 5, 1}, {13, 3, 5, 0}, {14, 5, 5, 1}, {15, -1, 0, 0},
    {12, -1, 0, 1},
    {19, 0, 0, 1}, {19, 7, 0, 0}, {20, 3, 0, 0}, {20, 3, -2, 1}, {21, 0, 0, 0}, {21, 0, 9, 1},
    {22, 1, 1, 0}, {22, 0, 5, 1},
    {0, 5, 5, 5}, {0, 5, 4, 5},
};
}

class Operators : public ScriptTest {};

TEST_F(Operators, TableOfResults)
{
    for (const auto& c : opcases) {
        SCOPED_TRACE(::testing::Message() << "op " << c.op << " a " << c.a << " b " << c.b);
        commandargs[0] = c.a;
        commandargs[1] = c.b;
        // Cleared so that an earlier case's result cannot pass for this one.
        resultregister = 0;
        evaluateoperator(c.op);
        EXPECT_EQ(resultregister, c.want);
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(Operators, RandomStaysInItsRange)
{
    for (int i = 0; i < 200; ++i) {
        commandargs[0] = -3;
        commandargs[1] = 4;
        evaluateoperator(0);
        EXPECT_GE(resultregister, -3);
        EXPECT_LE(resultregister, 4);
    }
}

TEST_F(Operators, DivisionByZeroAndUnknownIdsReport)
{
    for (int op : {2, 3}) {
        commandargs[0] = 5;
        commandargs[1] = 0;
        resultregister = 0;
        evaluateoperator(op);
        EXPECT_EQ(resultregister, 0);
    }
    evaluateoperator(23);
    EXPECT_EQ(errors, (std::vector<std::string>{"division by zero", "division by zero", "unsupported math"}));
}

TEST_F(Operators, VariableOperatorsThroughScripts)
{
    install(R"(
(global g 7) (global out 8)
(script 1 s () (local x)
  (setvar x 5) (inc x 10) (dec x 3)
  (setvar g (setvar x x))
  (setvar out x))
)");
    // The 99 shows that the outer setvar really stores 0. Meanwhile x goes 5, 15, 12, and setting
    // it to itself keeps 12.
    globals[7] = 99;
    run(1);
    EXPECT_EQ(globals[8], 12);
    EXPECT_EQ(globals[7], 0);   // setvar evaluates to 0
    commandargs[0] = 2000;
    commandargs[1] = 1;
    evaluateoperator(17);
    EXPECT_EQ(errors, (std::vector<std::string>{"Cannot read global 2000. out of range", "Cannot write global 2000. out of range"}));
}
