// The fast form against the plain state machine: random scripts built by the
// compiler must leave the same globals, locals, return values, instance
// states, stack depth, call-chain text and error messages after every tick.
#include "scripttesting.h"

#include "script/scriptengine.h"

#include <random>
#include <sstream>

namespace {
class Gen {
public:
    explicit Gen(uint32_t seed) : rng(seed) {}

    std::string program()
    {
        std::string s = "(global g1 1) (global g2 2) (global g3 3)\n";
        caller = false;
        // A recursive script that never waits: called from the others it
        // runs in one host call, to the instance limit or the heap's end,
        // leaving by exit, exitreturn or its last return.
        inleaf = true;
        s += "(script 3 leaf (x y) (local z w0 w1 w2 f0 f1 f2 h0 h1 h2 h3 h4 h5 h6 h7 h8 h9)"
             " (if (> x 0) (exitreturn (+ (leaf (- x 1) y) " + expr(1, 0) + ")))" + stmts(0, 0, 3) +
             " (if " + expr(1, 0) + " (exit)) (return " + expr(1, 0) + "))\n";
        inleaf = false;
        s += "(script 2 helper (x y) (local z w0 w1 w2 f0 f1 f2)" + stmts(0, 0, 3) + " (return (+ x z)))\n";
        caller = true;
        s += "(script 1 main () (local a b c w0 w1 w2 f0 f1 f2)" + stmts(0, 0, 5) + " (setvar g3 (+ a b)))\n";
        return s;
    }

private:
    std::mt19937 rng;
    bool caller = false;
    bool inleaf = false;   // no waits, no calls but its own

    int pick(int n) { return static_cast<int>(rng() % static_cast<uint32_t>(n)); }
    std::string num(int lo, int hi) { return std::to_string(lo + pick(hi - lo + 1)); }
    std::string var() { static const char* v[] = {"a", "b", "c", "g1", "g2", "g3"}; return caller ? v[pick(6)] : (pick(2) ? "z" : v[3 + pick(3)]); }
    std::string readable(int depth) { return depth > 0 && pick(3) == 0 ? "f" + std::to_string(pick(depth)) : (pick(4) == 0 && !caller ? (pick(2) ? "x" : "y") : var()); }

    std::string expr(int d, int loops)
    {
        if (d >= 3) return pick(2) ? num(-5, 20) : readable(loops);
        static const char* bin[] = {"+", "-", "*", "/", "mod", "^", "xor", "or", "and", "==", "<>", "<", ">", "<=", ">=", "&&", "||", "^^"};
        switch (pick(14)) {
        case 12: return "(checktag " + num(2, 5) + ")";
        case 13: return "(stringlength " + num(0, 1) + ")";
        case 0: return num(-5, 20);
        case 1: return pick(4) ? readable(loops) : (pick(2) ? "2147483647" : "-2147483648");
        case 2: return "(not " + expr(d + 1, loops) + ")";
        case 3: return "(readglobal " + (pick(5) ? num(0, 12) : num(1020, 1030)) + ")";
        case 4: return "(if " + expr(d + 1, loops) + " " + expr(d + 1, loops) + " " + expr(d + 1, loops) + ")";
        case 5:
            if (inleaf) return num(0, 9);
            if (pick(3) == 0) return "(leaf " + (pick(4) ? num(-1, 4) : "200") + " " + expr(d + 1, loops) + ")";
            return caller && pick(2) ? "(helper " + expr(d + 1, loops) + " " + expr(d + 1, loops) + ")" : num(0, 9);
        case 6: return "(setvar " + var() + " " + expr(d + 1, loops) + ")";
        default: return std::string("(") + bin[pick(18)] + " " + expr(d + 1, loops) + " " + expr(d + 1, loops) + ")";
        }
    }

    std::string stmts(int d, int loops, int n)
    {
        std::string s;
        int k = 1 + pick(n);
        for (int i = 0; i < k; ++i) s += " " + stmt(d, loops);
        return s;
    }

    std::string stmt(int d, int loops)
    {
        int choices = d >= 3 ? 4 : 11;
        switch (pick(choices)) {
        case 0: return "(setvar " + var() + " " + expr(0, loops) + ")";
        case 1: return std::string(pick(2) ? "(inc " : "(dec ") + var() + " " + expr(1, loops) + ")";
        case 2:
            switch (pick(4)) {
            case 0: return "(settag " + num(2, 5) + " " + expr(1, loops) + ")";
            case 1: return "(appendnumber " + num(0, 1) + " " + expr(1, loops) + ")";
            default: return "(writeglobal " + (pick(6) ? num(0, 12) : num(1024, 1026)) + " " + expr(1, loops) + ")";
            }
        case 3:
            if (pick(3) == 0 && !inleaf) return "(wait " + num(0, 2) + ")";
            if (loops > 0 && pick(2)) return std::string(pick(2) ? "(break " : "(continue ") + num(1, std::min(loops, 2)) + ")";
            if (!caller && pick(2)) return pick(3) ? "(exitreturn " + expr(1, loops) + ")" : "(exit)";
            return caller ? "(helper " + expr(1, loops) + " " + expr(1, loops) + ")" : "(inc z)";
        case 4:
        case 5: return "(if " + expr(1, loops) + " (then" + stmts(d + 1, loops, 3) + ") (else" + stmts(d + 1, loops, 2) + "))";
        case 6:
        case 7: {
            std::string f = "f" + std::to_string(loops);
            static const char* steps[] = {"1", "2", "-1"};
            std::string step = steps[pick(3)];
            return "(for (" + f + " " + num(-3, 4) + " " + num(-3, 6) + " " + step + ")" + stmts(d + 1, loops + 1, 3) + ")";
        }
        case 8: {
            std::string w = "w" + std::to_string(loops);
            return "(setvar " + w + " 0) (while (< " + w + " " + num(0, 3) + ") (inc " + w + ")" + stmts(d + 1, loops + 1, 3) + ")";
        }
        case 9:
        case 10: {
            std::string s = "(switch " + expr(1, loops);
            int cases = 1 + pick(3);
            for (int i = 0; i < cases; ++i) s += " (case (" + num(0, 3) + (pick(3) == 0 ? " " + num(4, 6) : "") + ")" + stmts(d + 1, loops, 2) + ")";
            if (pick(2)) s += " (default" + stmts(d + 1, loops, 2) + ")";
            return s + ")";
        }
        }
        return "(inc a)";
    }
};

// What a person or a later command could see after a tick.
std::string snapshot(const std::vector<std::string>& errors)
{
    std::ostringstream o;
    o << "top " << topscript << " stack " << evalstackbytes() << " result " << resultregister << " args " << commandargs[0]
      << " " << commandargs[1] << " " << commandargs[2] << "\n";
    for (int i = 0; i <= topscript; ++i) {
        const ScriptInstance& s = scriptinsts[static_cast<size_t>(i)];
        o << " inst " << s.id << " st " << s.state << " ptr " << s.ptr << " d " << s.depth << " ret " << s.ret << " k " << s.kind
          << " v " << s.value << " c " << s.argc << " n " << s.argn << " w " << s.waitarg << "\n";
    }
    o << " globals";
    for (int g = 0; g < 14; ++g) o << " " << globals[static_cast<size_t>(g)];
    o << "\n heap";
    for (int h = 0; h < 24; ++h) o << " " << heap[static_cast<size_t>(h)];
    o << "\n tags " << readtag(2) << readtag(3) << readtag(4) << readtag(5) << " strings " << scripttexts[0].text << "|"
      << scripttexts[1].text;
    o << "\n chain " << callchaintext(-1) << "\n errors " << errors.size();
    for (const auto& e : errors) o << " | " << e;
    return o.str();
}

class FastForm : public ScriptTest {
protected:
    // fast: the fast form on; registers: in it, the register form (else the
    // tree walker).
    std::vector<std::string> trace(bool fast, bool registers = true)
    {
        scriptfastform = fast;
        scriptregisterform = registers;
        clearscriptengine();
        setupscriptstacks();
        globals.fill(0);
        tags.fill(0);
        commandargs.fill(0);
        resultregister = 0;
        for (auto& t : scripttexts) t = ScriptString{};
        errors.clear();
        std::vector<std::string> t;
        if (startscript(1, 0, true, "test", 0) != 1) return {"not started"};
        for (int tick = 0; tick < 40 && topscript >= 0; ++tick) {
            interpreterstep();
            t.push_back(snapshot(errors));
        }
        scriptfastform = true;
        scriptregisterform = true;
        return t;
    }
};
}

TEST_F(FastForm, RandomScriptsMatchTheStateMachine)
{
    int mismatches = 0;
    for (uint32_t seed = 1; seed <= 300 && mismatches < 3; ++seed) {
        Gen g(seed);
        std::string src = g.program();
        install(src);
        std::vector<std::string> plain = trace(false);
        ASSERT_FALSE(plain.empty());
        for (bool registers : {true, false}) {
            std::vector<std::string> fast = trace(true, registers);
            if (plain == fast) continue;
            ++mismatches;
            size_t at = 0;
            while (at < plain.size() && at < fast.size() && plain[at] == fast[at]) ++at;
            ADD_FAILURE() << "seed " << seed << (registers ? " (register form)" : " (tree walker)") << " differs at tick " << at
                          << "\n" << src << "\nplain: " << (at < plain.size() ? plain[at] : "(ended)")
                          << "\nfast:  " << (at < fast.size() ? fast[at] : "(ended)");
        }
    }
}

// Where the register form could read a local later than the state machine
// does (after a later argument changed it), or evaluate a loop's bounds or a
// switch's selector more than once, each program's globals show it.
TEST_F(FastForm, LocalsAreReadWhenTheStateMachineReadsThem)
{
    struct Case {
        const char* body;
        std::vector<int32_t> globals;   // g1, g2, g3
    };
    const Case cases[] = {
        {"(setvar a 1) (setvar g1 (+ a (setvar a 5))) (setvar g2 a)", {1, 5, 0}},
        {"(setvar a 2) (setvar g1 (* (- a 0) (+ (inc a 3) a)))", {10, 0, 0}},
        {"(setvar a 3) (for (b 1 a) (inc a) (inc g1)) (setvar g2 a)", {3, 6, 0}},
        {"(setvar a 1) (switch a (case (1) (setvar a 2) (inc g1)) (case (2) (inc g2)))", {1, 0, 0}},
        {"(writeglobal 4 44) (setvar a 4) (setvar g1 (readglobal (+ a (setvar a 0)))) (writeglobal 3 (- a 1))", {44, 0, -1}},
        {"(setvar a 2) (while (< a 10) (setvar a (* a a))) (setvar g1 a) (setvar g2 (mod a (- a 16)))", {16, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        install(std::string("(global g1 1) (global g2 2) (global g3 3) (script 1 m () (local a b) ") + c.body + ")");
        std::vector<std::string> plain = trace(false), fast = trace(true);
        EXPECT_EQ(fast, plain);
        EXPECT_EQ((std::vector<int32_t>{globals[1], globals[2], globals[3]}), c.globals);
    }
}

// The pure marks: what may run in one call and what must stay node by node.
TEST_F(FastForm, PureMarks)
{
    QsProgram p = install("(global g 1) (script 1 m () (local i)"
                          " (for (i 1 3) (inc g)) (wait 1) (while 1 (break)) (writeglobal 2 (readglobal 1)))");
    int slot = loadscriptcode(1);
    ASSERT_GE(slot, 0);
    const CachedScript& c = scriptcache[static_cast<size_t>(slot)];
    const std::vector<int32_t>& code = c.code;
    auto childof = [&](int32_t node, int i) { return code[static_cast<size_t>(node) + 3 + static_cast<size_t>(i)]; };
    // Root do: for, wait, while, writeglobal.
    EXPECT_FALSE(c.pure[0]);                       // holds a wait
    EXPECT_TRUE(c.pure[static_cast<size_t>(childof(0, 0))]);    // the for loop
    EXPECT_FALSE(c.pure[static_cast<size_t>(childof(0, 1))]);   // wait is a command that waits
    EXPECT_FALSE(c.pure[static_cast<size_t>(childof(0, 2))]);   // break unwinds past the node
    EXPECT_TRUE(c.pure[static_cast<size_t>(childof(0, 3))]);    // global commands
}

// Calls run in one host call only while every script they can reach is
// cached and callable; a script that may wait keeps its callers node by node.
TEST_F(FastForm, CallMarks)
{
    install("(global g 1) (script 1 m () (setvar g (f 3)) (setvar g (w 1)))"
            "(script 2 f (n) (if (< n 1) (exitreturn 0)) (exitreturn (+ n (f (- n 1)))))"
            "(script 3 w (n) (wait 1) (return n))");
    int main = loadscriptcode(1);
    ASSERT_GE(main, 0);
    const CachedScript& c = scriptcache[static_cast<size_t>(main)];
    auto childof = [&](int32_t node, int i) { return c.code[static_cast<size_t>(node) + 3 + static_cast<size_t>(i)]; };
    EXPECT_EQ(c.pure[static_cast<size_t>(childof(0, 0))], 2);   // (setvar g (f 3))
    EXPECT_EQ(c.pure[static_cast<size_t>(childof(0, 1))], 2);   // (setvar g (w 1))
    EXPECT_FALSE(callsok(c));   // nothing it calls is cached yet
    int f = loadscriptcode(2), w = loadscriptcode(3);
    ASSERT_GE(f, 0);
    ASSERT_GE(w, 0);
    EXPECT_TRUE(scriptcache[static_cast<size_t>(f)].callable);
    EXPECT_FALSE(scriptcache[static_cast<size_t>(w)].callable);
    EXPECT_TRUE(callsok(scriptcache[static_cast<size_t>(f)]));   // calls only itself
    EXPECT_FALSE(callsok(c));   // w waits
    evictscripts(0);
    EXPECT_EQ(findcachedscript(2), -1);
}
