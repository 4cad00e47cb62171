/*
 * Runs small scripts through the interpreter and checks what they leave behind. Each test installs
 * source text, starts a script with run, and reads the results from the globals, the instance
 * stack and the collected error messages; where a script waits, interpreterstep moves it on tick
 * by tick. All of this state is shared by the whole process, so a test that installs several
 * programs clears the engine and the globals between them. A topscript of -1 with zero evaluation
 * stack bytes means that nothing was left behind.
 */
#include "scripttesting.h"

#include "script/scriptengine.h"

class Interp : public ScriptTest {};

namespace {
// The expected numbers separate near misses. In the first row 34 is 3 passes times 10 plus a
// counter left at 4. In the fall-through row 11 is 1 from case 1 plus 10 from case 2, which ends
// the switch before case 3 could add 100.
struct FlowCase { const char* name; const char* body; int32_t want; };
// Each body runs in script 1 with locals i, j; the result is global 0.
const FlowCase flowcases[] = {
    {"for runs 3 times, leaves 4", "(for (i 1 3) (inc r)) (setvar r (+ (* r 10) i))", 34},
    {"for counting down", "(for (i 3 1 -1) (inc r))", 3},
    {"for with an empty range", "(for (i 5 1) (inc r))", 0},
    {"end evaluated once", "(setvar j 3) (for (i 1 j) (inc r) (setvar j 10))", 3},
    {"if true", "(if 1 (setvar r 1) (setvar r 2))", 1},
    {"if false takes else", "(if 0 (setvar r 1) (setvar r 2))", 2},
    {"if value is 0", "(setvar r (+ 5 (if 1 7 8)))", 5},
    {"while with break", "(while 1 (inc r) (if (== r 4) (break)))", 4},
    {"break 2 leaves both loops", "(while 1 (while 1 (inc r) (break 2)) (setvar r 100))", 1},
    {"continue in a for", "(for (i 1 5) (if (== i 3) (continue)) (inc r))", 4},
    {"continue in a do repeats it", "(do (inc r) (if (< r 3) (continue)))", 3},
    {"switch picks its case", "(switch 2 (case (1) (setvar r 10)) (case (2 3) (setvar r 20)) (default (setvar r 30)))", 20},
    {"switch default", "(switch 9 (case (1) (setvar r 10)) (default (setvar r 30)))", 30},
    {"switch no match no default", "(switch 9 (case (1) (setvar r 10))) (inc r 5)", 5},
    {"continue falls through", "(switch 1 (case (1) (inc r) (continue)) (case (2) (inc r 10)) (case (3) (inc r 100)))", 11},
    {"exit ends the script", "(setvar r 1) (exit) (setvar r 2)", 1},
    {"nested blocks keep the stack", "(setvar r (+ (* 2 (+ 3 4)) (- 10 (/ 9 3))))", 21},
    {"and evaluates both", "(setvar r (&& 0 (setvar i 5))) (setvar r i)", 5},
};
}

TEST_F(Interp, FlowConstructs)
{
    for (const auto& c : flowcases) {
        SCOPED_TRACE(c.name);
        // Each row defines script 1 again, so the engine is cleared to keep code and instances of
        // the previous row out of this one.
        clearscriptengine();
        // Many bodies only add to r and so depend on a start at 0.
        globals.fill(0);
        install(std::string("(global r 0) (script 1 t () (local i j) ") + c.body + ")");
        run(1);
        EXPECT_EQ(globals[0], c.want);
        // A wrong unwind in break, continue or exit can still give the right r, so the instance
        // stack and the evaluation stack are checked as well.
        EXPECT_EQ(topscript, -1);
        EXPECT_EQ(evalstackbytes(), 0);
        EXPECT_TRUE(errors.empty()) << errors.front();
    }
}

TEST_F(Interp, CallsArgumentsReturnAndRecursion)
{
    // fib leaves through exitreturn, with fib(1) = 1 and fib(0) = 0, so fib(10) is 55. twice fixes
    // its value at 8 before it clears x, and the later setvar must not change that value.
    install(R"(
(global r 0) (global depth 1)
(script 1 main () (setvar r (+ (fib 10) (twice 4))) (setvar depth (plain)))
(script 2 fib (n) (if (<= n 1) (exitreturn n)) (exitreturn (+ (fib (- n 1)) (fib (- n 2)))))
(script 3 twice (x) (return (* x 2)) (setvar x 0))
(script 4 plain () 5)
)");
    run(1);
    EXPECT_EQ(globals[0], 55 + 8);   // return sets the value but the script goes on
    EXPECT_EQ(globals[1], 0);        // no return: value 0
    EXPECT_TRUE(errors.empty());
}

TEST_F(Interp, RecursionStopsAtTheInstanceLimit)
{
    // Each instance counts itself before it calls, so n is the number that ran. The start after
    // the 128th is refused with one pair of messages, and the callers then finish normally, which
    // is why the stacks end empty.
    install(R"(
(global n 0)
(script 1 down () (inc n) (down))
)");
    run(1);
    EXPECT_EQ(globals[0], 128);
    EXPECT_EQ(errors, (std::vector<std::string>{"interpreter overloaded", "failed to load indirect script 1"}));
    EXPECT_EQ(topscript, -1);
    EXPECT_EQ(evalstackbytes(), 0);
}

// A switch ends with the stack as it found it however few arguments it has:
// code with a switch cut to its selector, or to nothing, is no compiler's,
// and ending it once popped its parent's saved node from under it. A break
// out of a switch's selector leaves the loop with the stack as it was too.
TEST_F(Interp, ShortSwitchesKeepTheStack)
{
    scriptnodebudget = 100000;   // a torn stack can loop for ever
    // Argument count 1 keeps the selector and hides the case; 0 hides the selector too.
    for (int argc : {0, 1}) {
        SCOPED_TRACE(argc);
        clearscriptengine();
        globals.fill(0);
        QsProgram p = install("(global r 0) (script 1 t () (inc r (+ 1 (switch 1 (case (1) (inc r 10))))) (inc r 5))");
        std::vector<int32_t>& code = p.scripts[0].code;
        // Scans for the kind and id words of the switch node. The bound keeps the word after them,
        // the argument count, inside the code, and the assertion below stops the test if no switch
        // was found.
        size_t at = 0;
        while (at + 2 < code.size() && !(code[at] == nodekind::flow && code[at + 1] == flowid::switchblock)) ++at;
        ASSERT_LT(at + 2, code.size());
        code[at + 2] = argc;
        // The file is rewritten before the run, so that the script is loaded with the changed
        // count.
        writefile("1.qdz", p.scripts[0].file());
        run(1);
        // The switch yields 0, so the outer inc adds 1 + 0 and the next statement adds 5. A case
        // that ran by mistake would add 10.
        EXPECT_EQ(globals[0], 6);
        EXPECT_EQ(topscript, -1);
        EXPECT_EQ(evalstackbytes(), 0);
        EXPECT_TRUE(errors.empty()) << errors.front();
    }
    clearscriptengine();
    globals.fill(0);
    install("(global r 0) (script 1 t () (while 1 (inc r) (switch (break) (case (1) (inc r 10)))) (inc r 5))");
    run(1);
    // One pass adds 1, the break in the selector ends the while, and the last statement adds 5.
    EXPECT_EQ(globals[0], 6);
    EXPECT_EQ(evalstackbytes(), 0);
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(Interp, HeapOverflowRefusesTheStart)
{
    std::string locals;
    for (int i = 0; i < 1000; ++i) locals += " v" + std::to_string(i);
    // The refusal names script 3: two frames of 1000 locals fit in the heap together, a third does
    // not.
    install("(script 1 big () (local" + locals + ") (big2)) (script 2 big2 () (local" + locals + ") (big3))"
            "(script 3 big3 () (local" + locals + ") 0)");
    run(1);
    EXPECT_EQ(errors, (std::vector<std::string>{"Script heap overflow", "failed to load indirect script 3"}));
}

TEST_F(Interp, WaitTicks)
{
    install("(global r 0) (script 1 w () (wait 3) (setvar r 1) (wait 0) (wait -2) (setvar r 2) (wait 1) (setvar r 3))");
    run(1);
    interpreterstep();
    interpreterstep();
    EXPECT_EQ(globals[0], 0);
    interpreterstep();          // a count of 3 costs 3 ticks
    EXPECT_EQ(globals[0], 2);   // 0 and negative counts do not wait
    interpreterstep();
    EXPECT_EQ(globals[0], 3);   // 1 resumes at the next tick
}

TEST_F(Interp, WaitKindsAndTheirConditions)
{
    install(R"(
(global r 0)
(script 1 hero () (waitforhero 1) (setvar r 1))
(script 2 badhero () (cmd 3 7) (setvar r 2))
(script 3 box () (waitfortextbox) (setvar r 3))
(script 4 key () (waitforkey 4) (setvar r 4))
(script 5 all () (waitforall) (setvar r 5))
)");
    // Hero 1 has steps left, so three ticks pass without ending the wait; setting them to 0 ends
    // it at the next step.
    stepx[1] = 20;
    run(1, 3);
    EXPECT_EQ(globals[0], 0);
    stepx[1] = 0;
    interpreterstep();
    EXPECT_EQ(globals[0], 1);

    // A bad hero never enters the wait.
    run(2);
    EXPECT_EQ(globals[0], 2);

    bool showing = true;
    scripthooks.textboxshowing = [&] { return showing; };
    run(3, 2);
    EXPECT_EQ(globals[0], 2);
    showing = false;
    interpreterstep();
    EXPECT_EQ(globals[0], 3);
    // The hook refers to the local variable showing, so it must be gone before this function
    // returns.
    scripthooks.textboxshowing = nullptr;

    run(4, 2);
    EXPECT_EQ(globals[0], 3);
    EXPECT_FALSE(onkeyscriptwanted());   // the top script waits for a key
    ctrl[4] = 3;
    interpreterstep();
    EXPECT_EQ(globals[0], 4);

    // NPC movement counts only while NPCs are suspended.
    npcs[5].stepx = 4;
    gen[genword::cameramode] = 2;
    run(5, 2);
    EXPECT_EQ(globals[0], 4);
    // npcs[5] still has its 4 steps here, so the change of mode alone ends the wait.
    gen[genword::cameramode] = 0;
    interpreterstep();
    EXPECT_EQ(globals[0], 5);
    EXPECT_TRUE(errors.empty());
}

TEST_F(Interp, TriggeredScriptSuspendsTheRunningOne)
{
    // Each script appends a digit to order, so the number records who ran when: 0 * 10 + 2 is 2,
    // then 2 * 10 + 3 is 23. A 1 would show that the first script got past its wait.
    install(R"(
(global order 0)
(script 1 first () (wait 5) (setvar order (+ (* order 10) 1)))
(script 2 second () (setvar order (+ (* order 10) 2)) (wait 1) (setvar order (+ (* order 10) 3)))
)");
    run(1);
    ASSERT_TRUE(startscript(2, "map"));   // suspends script 1
    EXPECT_LT(scriptinsts[0].state, 0);
    interpreterstep();
    EXPECT_EQ(globals[0], 2);
    interpreterstep();   // second ends; first resumes in the same tick and tests its wait
    EXPECT_EQ(globals[0], 23);
    EXPECT_EQ(topscript, 0);
    EXPECT_EQ(scriptinsts[0].waitarg, 4);   // its wait was not tested while suspended
}

TEST_F(Interp, DoubleTriggerNeedsTheOptionBit)
{
    install("(script 1 w () (wait 5))");
    run(1);
    EXPECT_FALSE(startscript(1, "NPC", {}));
    EXPECT_EQ(topscript, 0);
    // optionbit::retrigger is a bit position, hence the shift. With the bit set the same script
    // can stand on the stack twice, as instances 0 and 1.
    gen[genword::options] = 1 << optionbit::retrigger;
    EXPECT_TRUE(startscript(1, "NPC", {}));
    EXPECT_EQ(topscript, 1);
}

TEST_F(Interp, TriggerArgumentsAndTables)
{
    install(R"(
(global a 0) (global b 1)
(script 7 npc (x y) (setvar a x) (setvar b y))
(trigger 16384 npc)
(trigger 16385 -)
)");
    // The trigger table leads from 16384 to script 7. That script has two parameters, so x and y
    // take 11 and -3 and the 99 goes unused.
    ASSERT_TRUE(startscript(16384, "NPC", {11, -3, 99}));
    interpreterstep();
    EXPECT_EQ(globals[0], 11);
    EXPECT_EQ(globals[1], -3);
    EXPECT_FALSE(startscript(16385, "NPC"));
    EXPECT_EQ(errors, (std::vector<std::string>{"Script - is not imported"}));
    EXPECT_EQ(scriptdisplayname(7), "npc");
    EXPECT_EQ(scriptdisplayname(16385, 1), "[-]");
    EXPECT_EQ(scriptdisplayname(8), "[id 8]");
    EXPECT_EQ(scriptdisplayname(0), "[none]");
}

TEST_F(Interp, EvictionInTheMiddleOfARunningScript)
{
    install("(global r 0) (script 1 w () (setvar r 1) (wait 1) (setvar r 2))");
    run(1);
    ASSERT_EQ(globals[0], 1);
    // Evicting the code of a waiting script costs the instance only its cache slot. Its position
    // survives, so the next step loads the code again and goes on after the wait instead of
    // setting r to 1 anew.
    evictscripts(0);
    EXPECT_EQ(cachedcount, 0);
    EXPECT_EQ(scriptinsts[0].slot, -1);
    interpreterstep();
    EXPECT_EQ(globals[0], 2);
    EXPECT_EQ(cachedcount, 1);
    EXPECT_EQ(scriptcache[0].running, 0);
}

TEST_F(Interp, CacheHoldsAtMost128Scripts)
{
    std::string src;
    for (int i = 1; i <= 129; ++i) src += "(script " + std::to_string(i) + " s" + std::to_string(i) + " () 0)";
    install(src);
    for (int i = 1; i <= 128; ++i) ASSERT_GE(loadscriptcode(i), 0);
    EXPECT_EQ(cachedcount, 128);
    // Equal scores: the lowest slot goes first, and the new script takes it.
    EXPECT_EQ(loadscriptcode(129), 0);
    EXPECT_EQ(cachedcount, 128);
    for (const auto& e : scriptcache) EXPECT_NE(e.id, 1);
    EXPECT_TRUE(errors.empty());
}

TEST_F(Interp, CallChainText)
{
    // The chain text starts at the innermost node and gives the current argument over the argument
    // count. add:2/2 shows that outer is inside the second argument of add, and the arrow marks
    // the step from a script to its caller. With 0 the text stops at inner; with -1 it goes on
    // into outer.
    install("(script 1 outer () (add 1 (inner))) (script 2 inner () (wait 1))");
    run(1);
    EXPECT_EQ(callchaintext(0), "cmd1 inner:1/1");
    EXPECT_EQ(callchaintext(-1), "cmd1 inner:1/1 ==>> add:2/2 outer:1/1");
    EXPECT_TRUE(errors.empty());
}
