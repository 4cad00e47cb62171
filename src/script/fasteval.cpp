// The fast form of the interpreter: a pure subtree runs in one host call
// instead of node by node through the state machine. Each construct here
// follows the state machine's own rules step for step (the order in which
// arguments are evaluated and variables written, which values an operator
// sees in commandargs, what each node gives back), only the bookkeeping on
// the evaluation stack is left out, since nothing inside a pure subtree can
// look at it.
#include "script/scriptcore.h"

#include "core/gamestate.h"

#include <algorithm>

bool scriptfastform = true;

namespace {
// Host recursion inside a pure subtree is bounded by this height; a called
// body by the lower one, since calls nest up to the instance limit.
constexpr int16_t maxpureheight = 64;
constexpr int16_t maxbodyheight = 32;
constexpr int16_t unknown = -2, visiting = -3, impure = -1;
// Node classes: plain pure, pure with calls, and (only as part of a called
// body) holding exit or exitreturn.
constexpr uint8_t plain = 1, withcalls = 2, withexits = 3;

// The node's own class, 0 when it can never run in one host call.
uint8_t candidate(int32_t kind, int32_t value, int32_t argc)
{
    switch (kind) {
    case nodekind::math: return argc <= maxcommandargs ? plain : 0;
    case nodekind::command: return (value == 114 || value == 115) && argc <= maxcommandargs ? plain : 0;
    case nodekind::call: return argc <= maxcommandargs ? withcalls : 0;
    case nodekind::flow:
        switch (value) {
        case flowid::breakloop:
        case flowid::continueloop: return 0;
        case flowid::exitscript:
        case flowid::exitreturn: return withexits;
        case flowid::ifblock: return argc == 3 ? plain : 0;
        case flowid::whileloop: return argc == 2 ? plain : 0;
        case flowid::forloop: return argc == 5 ? plain : 0;
        case flowid::switchblock: return argc >= 2 ? plain : 0;
        default: return plain;
        }
    default: return 0;
    }
}
}

void markpurenodes(CachedScript& c)
{
    const std::vector<int32_t>& code = c.code;
    const int64_t n = static_cast<int64_t>(code.size());
    c.pure.assign(code.size(), 0);
    c.callable = false;
    c.callees.clear();
    auto valid = [n](int32_t p) { return p >= 0 && static_cast<int64_t>(p) + 2 < n; };
    // Post-order walk with an explicit stack; a node met again while it is
    // still being visited lies on a cycle and counts as impure.
    std::vector<int16_t> height(code.size(), unknown);
    std::vector<uint8_t> cls(code.size(), 0);
    std::vector<int32_t> todo{0};
    while (!todo.empty()) {
        int32_t p = todo.back();
        if (!valid(p)) { todo.pop_back(); continue; }
        int16_t& h = height[static_cast<size_t>(p)];
        if (h >= impure) { todo.pop_back(); continue; }
        int32_t kind = code[static_cast<size_t>(p)], value = code[static_cast<size_t>(p) + 1],
                argc = code[static_cast<size_t>(p) + 2];
        bool inner = kind == nodekind::flow || kind == nodekind::math || kind == nodekind::command || kind == nodekind::call;
        if (!inner) {
            bool leaf = kind == nodekind::number || kind == nodekind::global || kind == nodekind::local;
            h = leaf ? 0 : impure;
            cls[static_cast<size_t>(p)] = leaf ? plain : 0;
            todo.pop_back();
            continue;
        }
        if (argc < 0 || static_cast<int64_t>(p) + 2 + argc >= n) {
            h = impure;
            todo.pop_back();
            continue;
        }
        if (h == unknown) {
            h = visiting;
            for (int32_t i = 0; i < argc; ++i) {
                int32_t ch = code[static_cast<size_t>(p) + 3 + static_cast<size_t>(i)];
                if (valid(ch) && height[static_cast<size_t>(ch)] == unknown) todo.push_back(ch);
            }
            continue;
        }
        uint8_t k = candidate(kind, value, argc);
        bool ok = k != 0;
        int best = 0;
        for (int32_t i = 0; i < argc && ok; ++i) {
            int32_t ch = code[static_cast<size_t>(p) + 3 + static_cast<size_t>(i)];
            if (!valid(ch) || height[static_cast<size_t>(ch)] < 0) ok = false;
            else {
                best = std::max(best, height[static_cast<size_t>(ch)] + 1);
                k = std::max(k, cls[static_cast<size_t>(ch)]);
            }
        }
        ok = ok && best <= maxpureheight;
        h = ok ? static_cast<int16_t>(best) : impure;
        cls[static_cast<size_t>(p)] = ok ? k : 0;
        todo.pop_back();
    }
    for (size_t p = 0; p < code.size(); ++p) {
        if (height[p] < 0) continue;
        if (cls[p] == plain || cls[p] == withcalls) c.pure[p] = cls[p];
        if (code[p] == nodekind::call && cls[p] != 0 &&
            std::find(c.callees.begin(), c.callees.end(), code[p + 1]) == c.callees.end())
            c.callees.push_back(code[p + 1]);
    }
    c.callable = !code.empty() && height[0] >= 0 && height[0] <= maxbodyheight && cls[0] != 0;
}

namespace {
struct Context {
    const int32_t* code;
    int64_t heapbase;
    ScriptInstance* inst;
    // Set by exit / exitreturn in a called body: every construct stops
    // where the state machine's unwinding would have left it.
    bool stop = false;
};

// The variable reference rules of readscriptvar / writescriptvar for the top
// instance; out-of-range globals go to them for their messages.
int32_t readvar(const Context& x, int32_t v)
{
    if (v < 0) return readheap(x.heapbase + (-static_cast<int64_t>(v) - 1));
    if (v > 1024) return readscriptvar(v);
    return globals[static_cast<size_t>(v)];
}

inline void writevar(const Context& x, int32_t v, int32_t value)
{
    if (v < 0) writeheap(x.heapbase + (-static_cast<int64_t>(v) - 1), value);
    else if (v > 1024) writescriptvar(v, value);
    else globals[static_cast<size_t>(v)] = value;
}

// E: the subtree may hold exit / exitreturn (a called body only).
template <bool E> int32_t ev(Context& x, int32_t p);

// Leaves are read in place; only inner nodes cost a call.
template <bool E> inline int32_t arg(Context& x, const int32_t* w, int32_t i)
{
    const int32_t p = w[3 + i];
    const int32_t* c = x.code + p;
    switch (c[0]) {
    case nodekind::number: return c[1];
    case nodekind::local: return readheap(x.heapbase + c[1]);
    case nodekind::global: return globals[static_cast<size_t>(std::clamp(c[1], 0, 1024))];
    default: return ev<E>(x, p);
    }
}

#define VD_STOPPED (E && x.stop)

// Operators and commands: arguments first, into commandargs, then the work.
template <bool E> int32_t evcall(Context& x, const int32_t* w)
{
    const int32_t n = w[2], id = w[1];
    if (n == 2) {
        const int32_t a = arg<E>(x, w, 0);
        if (VD_STOPPED) return 0;
        const int32_t b = arg<E>(x, w, 1);
        if (VD_STOPPED) return 0;
        commandargs[0] = a;
        commandargs[1] = b;
        currentargc = 2;
        if (w[0] == nodekind::math) {
            switch (id) {
            case 4: return wrapmul(a, b);
            case 5: return wrapsub(a, b);
            case 6: return wrapadd(a, b);
            case 7: return a ^ b;
            case 8: return a | b;
            case 9: return a & b;
            case 10: return a == b ? 1 : 0;
            case 11: return a != b ? 1 : 0;
            case 12: return a < b ? 1 : 0;
            case 13: return a > b ? 1 : 0;
            case 14: return a <= b ? 1 : 0;
            case 15: return a >= b ? 1 : 0;
            case 16: writevar(x, a, b); return 0;
            case 17: writevar(x, a, wrapadd(readvar(x, a), b)); return 0;
            case 18: writevar(x, a, wrapsub(readvar(x, a), b)); return 0;
            case 2:
                if (b != 0 && b != -1) return a % b;
                break;
            case 3:
                if (b != 0 && b != -1) return a / b;
                break;
            default: break;
            }
        }
    } else {
        std::array<int32_t, maxcommandargs> v;
        for (int32_t i = 0; i < n; ++i) {
            v[static_cast<size_t>(i)] = arg<E>(x, w, i);
            if (VD_STOPPED) return 0;
        }
        std::copy(v.begin(), v.begin() + n, commandargs.begin());
        currentargc = n;
    }
    resultregister = 0;
    if (w[0] == nodekind::math) evaluateoperator(id);
    else runcommand(id);
    return resultregister;
}

// A call of a cached callable script (callsok held on entry and nothing in
// a pure subtree can change the cache): the arguments, then the start, the
// body and the end exactly as the state machine does them.
template <bool E> int32_t evinvoke(Context& x, const int32_t* w)
{
    const int32_t n = w[2];
    std::array<int32_t, maxcommandargs> v;
    for (int32_t i = 0; i < n; ++i) {
        v[static_cast<size_t>(i)] = arg<E>(x, w, i);
        if (VD_STOPPED) return 0;
    }
    if (startscript(w[1], topscript + 1, false, "indirect", 0) != 1) {
        resultregister = 0;
        return 0;
    }
    for (int32_t i = n - 1; i >= 0; --i) storeargument(i, v[static_cast<size_t>(i)]);
    ScriptInstance& callee = scriptinsts[static_cast<size_t>(topscript)];
    CachedScript& code = scriptcache[static_cast<size_t>(callee.slot)];
    Context y{code.code.data(), callee.heapbase, &callee};
    ev<true>(y, 0);
    --code.running;
    const int32_t ret = callee.ret;
    callee.state = scriptstate::none;
    --topscript;
    scriptcache[static_cast<size_t>(scriptinsts[static_cast<size_t>(topscript)].slot)].lastused = ++usageclock;
    resultregister = ret;
    return ret;
}

template <bool E> int32_t evswitch(Context& x, const int32_t* w)
{
    const int32_t argc = w[2];
    const int32_t sel = arg<E>(x, w, 0);
    if (VD_STOPPED) return 0;
    int32_t m = 0;
    int32_t a = arg<E>(x, w, 1);
    if (VD_STOPPED) return 0;
    int32_t argn = 2;
    for (;;) {
        // The last argument done ends the switch; so does a matched body.
        if (argn >= argc || m != 0) return 0;
        if (a == sel) m = 1;
        // Scan for the next case value (or the default body), or, matched,
        // for the next body.
        for (;;) {
            if (argn >= argc) return 0;
            bool flow = x.code[w[3 + argn]] == nodekind::flow;
            bool last = argn == argc - 1;
            if ((m == 1 && flow) || (m == 0 && (!flow || last))) break;
            ++argn;
        }
        a = arg<E>(x, w, argn);
        if (VD_STOPPED) return 0;
        ++argn;
    }
}

template <bool E> int32_t evflow(Context& x, const int32_t* w)
{
    const int32_t argc = w[2];
    switch (w[1]) {
    case flowid::ifblock: {
        const int32_t c = arg<E>(x, w, 0);
        if (VD_STOPPED) return 0;
        if (c == 0) arg<E>(x, w, 2);
        else arg<E>(x, w, 1);
        return 0;
    }
    case flowid::whileloop:
        for (;;) {
            const int32_t c = arg<E>(x, w, 0);
            if (VD_STOPPED || c == 0) return 0;
            arg<E>(x, w, 1);
            if (VD_STOPPED) return 0;
            pollclose(1);
        }
    case flowid::forloop: {
        const int32_t ref = arg<E>(x, w, 0);
        if (VD_STOPPED) return 0;
        const int32_t start = arg<E>(x, w, 1);
        if (VD_STOPPED) return 0;
        writevar(x, ref, start);
        const int32_t end = arg<E>(x, w, 2);
        if (VD_STOPPED) return 0;
        const int32_t step = arg<E>(x, w, 3);
        if (VD_STOPPED) return 0;
        for (;;) {
            int32_t v = readvar(x, ref);
            if ((step > 0 && v > end) || (step < 0 && v < end)) return 0;
            arg<E>(x, w, 4);
            if (VD_STOPPED) return 0;
            writevar(x, ref, wrapadd(readvar(x, ref), step));
            pollclose(1);
        }
    }
    case flowid::switchblock: return evswitch<E>(x, w);
    case flowid::ret: {
        int32_t v = 0;
        for (int32_t i = 0; i < argc; ++i) {
            v = arg<E>(x, w, i);
            if (VD_STOPPED) return 0;
        }
        x.inst->ret = v;
        return v;
    }
    case flowid::exitreturn:
    case flowid::exitscript: {
        if constexpr (E) {
            int32_t v = 0;
            for (int32_t i = 0; i < argc; ++i) {
                v = arg<E>(x, w, i);
                if (x.stop) return 0;
            }
            if (w[1] == flowid::exitreturn) x.inst->ret = v;
            x.stop = true;
            return 0;
        }
        [[fallthrough]];
    }
    default:
        for (int32_t i = 0; i < argc; ++i) {
            arg<E>(x, w, i);
            if (VD_STOPPED) return 0;
        }
        return 0;
    }
}

#undef VD_STOPPED

template <bool E> int32_t ev(Context& x, int32_t p)
{
    const int32_t* w = x.code + p;
    switch (w[0]) {
    case nodekind::number: return w[1];
    case nodekind::global: return globals[static_cast<size_t>(std::clamp(w[1], 0, 1024))];
    case nodekind::local: return readheap(x.heapbase + w[1]);
    case nodekind::flow: pollclose(1); return evflow<E>(x, w);
    case nodekind::call: pollclose(1); return evinvoke<E>(x, w);
    default: pollclose(1); return evcall<E>(x, w);
    }
}
}

int32_t evalpure(const CachedScript& c, int32_t p, ScriptInstance& s)
{
    Context x{c.code.data(), s.heapbase, &s};
    return ev<false>(x, p);
}
