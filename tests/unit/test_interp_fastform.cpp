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
        s += "(script 2 helper (x y) (local z w0 w1 w2 f0 f1 f2)" + stmts(0, 0, 3) + " (return (+ x z)))\n";
        caller = true;
        s += "(script 1 main () (local a b c w0 w1 w2 f0 f1 f2)" + stmts(0, 0, 5) + " (setvar g3 (+ a b)))\n";
        return s;
    }

private:
    std::mt19937 rng;
    bool caller = false;

    int pick(int n) { return static_cast<int>(rng() % static_cast<uint32_t>(n)); }
    std::string num(int lo, int hi) { return std::to_string(lo + pick(hi - lo + 1)); }
    std::string var() { static const char* v[] = {"a", "b", "c", "g1", "g2", "g3"}; return caller ? v[pick(6)] : (pick(2) ? "z" : v[3 + pick(3)]); }
    std::string readable(int depth) { return depth > 0 && pick(3) == 0 ? "f" + std::to_string(pick(depth)) : (pick(4) == 0 && !caller ? (pick(2) ? "x" : "y") : var()); }

    std::string expr(int d, int loops)
    {
        if (d >= 3) return pick(2) ? num(-5, 20) : readable(loops);
        static const char* bin[] = {"+", "-", "*", "/", "mod", "^", "xor", "or", "and", "==", "<>", "<", ">", "<=", ">=", "&&", "||", "^^"};
        switch (pick(12)) {
        case 0: return num(-5, 20);
        case 1: return pick(4) ? readable(loops) : (pick(2) ? "2147483647" : "-2147483648");
        case 2: return "(not " + expr(d + 1, loops) + ")";
        case 3: return "(readglobal " + (pick(5) ? num(0, 12) : num(1020, 1030)) + ")";
        case 4: return "(if " + expr(d + 1, loops) + " " + expr(d + 1, loops) + " " + expr(d + 1, loops) + ")";
        case 5: return caller && pick(2) ? "(helper " + expr(d + 1, loops) + " " + expr(d + 1, loops) + ")" : num(0, 9);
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
        case 2: return "(writeglobal " + (pick(6) ? num(0, 12) : num(1024, 1026)) + " " + expr(1, loops) + ")";
        case 3:
            if (pick(3) == 0) return "(wait " + num(0, 2) + ")";
            if (loops > 0 && pick(2)) return std::string(pick(2) ? "(break " : "(continue ") + num(1, std::min(loops, 2)) + ")";
            return caller ? "(helper " + expr(1, loops) + " " + expr(1, loops) + ")" : (pick(2) ? "(exitreturn " + expr(1, loops) + ")" : "(inc z)");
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
    o << "top " << topscript << " stack " << evalstackbytes() << " result " << resultregister << "\n";
    for (int i = 0; i <= topscript; ++i) {
        const ScriptInstance& s = scriptinsts[static_cast<size_t>(i)];
        o << " inst " << s.id << " st " << s.state << " ptr " << s.ptr << " d " << s.depth << " ret " << s.ret << " k " << s.kind
          << " v " << s.value << " c " << s.argc << " n " << s.argn << " w " << s.waitarg << "\n";
    }
    o << " globals";
    for (int g = 0; g < 14; ++g) o << " " << globals[static_cast<size_t>(g)];
    o << "\n heap";
    for (int h = 0; h < 24; ++h) o << " " << heap[static_cast<size_t>(h)];
    o << "\n chain " << callchaintext(-1) << "\n errors " << errors.size();
    for (const auto& e : errors) o << " | " << e;
    return o.str();
}

class FastForm : public ScriptTest {
protected:
    std::vector<std::string> trace(bool fast)
    {
        scriptfastform = fast;
        clearscriptengine();
        setupscriptstacks();
        globals.fill(0);
        errors.clear();
        std::vector<std::string> t;
        if (startscript(1, 0, true, "test", 0) != 1) return {"not started"};
        for (int tick = 0; tick < 40 && topscript >= 0; ++tick) {
            interpreterstep();
            t.push_back(snapshot(errors));
        }
        scriptfastform = true;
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
        std::vector<std::string> plain = trace(false), fast = trace(true);
        ASSERT_FALSE(plain.empty());
        if (plain != fast) {
            ++mismatches;
            size_t at = 0;
            while (at < plain.size() && at < fast.size() && plain[at] == fast[at]) ++at;
            ADD_FAILURE() << "seed " << seed << " differs at tick " << at << "\n" << src << "\nplain: "
                          << (at < plain.size() ? plain[at] : "(ended)") << "\nfast:  " << (at < fast.size() ? fast[at] : "(ended)");
        }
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
