// The fast form of the interpreter: a pure subtree runs in one host call
// instead of node by node through the state machine. Each construct here
// follows the state machine's own rules step for step (the order in which
// arguments are evaluated and variables written, which values an operator
// sees in commandargs, what each node gives back), only the bookkeeping on
// the evaluation stack is left out, since nothing inside a pure subtree can
// look at it.
#include "script/fastform.h"

#include "state/gamestate.h"

#include <algorithm>

bool scriptfastform = true;
bool scriptregisterform = true;

namespace {
// Host recursion inside a pure subtree is bounded by this height; a called
// body by the lower one, since calls nest up to the instance limit.
constexpr int16_t maxpureheight = 64;
constexpr int16_t maxbodyheight = 32;
constexpr int16_t unknown = -2, visiting = -3, impure = -1;
// Node classes: plain pure, pure with calls, and (only as part of a called
// body) holding exit or exitreturn.
constexpr uint8_t plain = 1, withcalls = 2, withexits = 3;

// Commands that never wait, start or end a script, leave a request for the
// main loop or look at the interpreter's stacks: the fast form runs them in
// place, in order, like any operator.
constexpr std::array<bool, 268> instant = [] {
    std::array<bool, 268> t{};
    for (int32_t id : {
        cmd::suspendnpcs, cmd::suspendplayer, cmd::resumenpcs, cmd::resumeplayer, cmd::checktag,
        cmd::settag, cmd::getitem, cmd::deleteitem, cmd::getmoney, cmd::losemoney, cmd::paymoney,
        cmd::suspendoverlay, cmd::playsong, cmd::stopsong, cmd::keystate, cmd::partyrank,
        cmd::suspendobstruction, cmd::resumeobstruction, cmd::suspendherowalls,
        cmd::suspendnpcwalls, cmd::resumeherowalls, cmd::suspendcaterpillar, cmd::resumecaterpillar,
        cmd::suspendrandomenemies, cmd::resumerandomenemies, cmd::resumeoverlay,
        cmd::setdeathscript, cmd::inventory, cmd::suspendboxadvance, cmd::resumeboxadvance,
        cmd::days, cmd::hours, cmd::minutes, cmd::resumenpcwalls, cmd::resetpalette,
        cmd::tweakpalette, cmd::readcolor, cmd::writecolor, cmd::updatepalette, cmd::seedrandom,
        cmd::greyscalepalette, cmd::readglobal, cmd::writeglobal, cmd::suspendtrail,
        cmd::resumetrail, cmd::readgeneral, cmd::writegeneral, cmd::initmouse, cmd::mousex,
        cmd::mousey, cmd::mousebutton, cmd::putmouse, cmd::mouseregion, cmd::suspendencounters,
        cmd::getmusicvolume, cmd::setmusicvolume, cmd::playsound, cmd::freesound, cmd::stopsound,
        cmd::systemhour, cmd::systemminute, cmd::systemsecond, cmd::currentsong, cmd::getheroname,
        cmd::setheroname, cmd::getitemname, cmd::getmapname, cmd::getattackname,
        cmd::getglobalstring, cmd::showstring, cmd::clearstring, cmd::appendascii,
        cmd::appendnumber, cmd::copystring, cmd::concatenatestrings, cmd::stringlength,
        cmd::deletechar, cmd::replacechar, cmd::asciifromstring, cmd::positionstring,
        cmd::setstringbit, cmd::getstringbit, cmd::setstringcolor, cmd::stringx, cmd::stringy,
        cmd::systemday, cmd::systemmonth, cmd::systemyear, cmd::stringcompare, cmd::trace,
        cmd::getsongname, cmd::keyispressed, cmd::soundisplaying, cmd::soundcount,
        cmd::searchstring, cmd::trimstring, cmd::textboxline, cmd::expandstring,
        cmd::joystickbutton, cmd::joystickaxis, cmd::setstringfromtable, cmd::appendstringfromtable,
        cmd::suspendmapmusic, cmd::resumemapmusic, cmd::settimer, cmd::stoptimer, cmd::readtimer,
        cmd::readpalettecolor, cmd::writepalettecolor, cmd::rgb, cmd::colorcomponent})
        t[static_cast<size_t>(id)] = true;
    return t;
}();

// The node's own class, 0 when it can never run in one host call.
uint8_t candidate(int32_t kind, int32_t value, int32_t argc)
{
    switch (kind) {
    case nodekind::math: return argc <= maxcommandargs ? plain : 0;
    case nodekind::command:
        return value >= 0 && value < static_cast<int32_t>(instant.size()) && instant[static_cast<size_t>(value)] &&
                       argc <= maxcommandargs
                   ? plain
                   : 0;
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

static void decodenodes(CachedScript& c, const std::vector<uint8_t>& admitted);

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
    std::vector<uint8_t> admitted(code.size(), 0);
    for (size_t p = 0; p < code.size(); ++p) admitted[p] = height[p] >= 0 && cls[p] != 0;
    decodenodes(c, admitted);
    c.fastentry.assign(c.nodes.size(), -1);
    c.bodycode = -1;
    c.bodyfast = nullptr;
    c.fastcodes.clear();
}

namespace {
uint8_t opof(int32_t kind, int32_t value, int32_t argc)
{
    switch (kind) {
    case nodekind::number: return op::num;
    case nodekind::global: return op::glob;
    case nodekind::local: return op::loc;
    case nodekind::math: return (argc == 2 && value >= 2 && value <= 18) ? static_cast<uint8_t>(value + 1) : op::math;
    case nodekind::command:
        if (value == cmd::readglobal && argc == 1) return op::readglobal;
        if (value == cmd::writeglobal && argc == 2) return op::writeglobal;
        return op::command;
    case nodekind::call: return op::call;
    default:
        switch (value) {
        case flowid::ifblock: return op::ifblock;
        case flowid::whileloop: return op::whileloop;
        case flowid::forloop: return op::forloop;
        case flowid::switchblock: return op::switchblock;
        case flowid::ret: return op::ret;
        case flowid::exitscript: return op::exitscript;
        case flowid::exitreturn: return op::exitreturn;
        default: return op::block;
        }
    }
}
}

// Every node the marks admit (and so every node below one) gets an entry;
// the marks already proved each of them lies inside the code with all its
// children, so the walk over entries needs no bounds checks of its own.
static void decodenodes(CachedScript& c, const std::vector<uint8_t>& admitted)
{
    const std::vector<int32_t>& code = c.code;
    c.nodes.clear();
    c.kids.clear();
    c.entryof.assign(code.size(), -1);
    for (size_t p = 0; p < code.size(); ++p) {
        if (!admitted[p]) continue;
        c.entryof[p] = static_cast<int32_t>(c.nodes.size());
        DecodedNode d;
        d.kind = static_cast<uint8_t>(code[p]);
        d.value = code[p + 1];
        const bool inner = code[p] != nodekind::number && code[p] != nodekind::global && code[p] != nodekind::local;
        d.argc = inner ? code[p + 2] : 0;
        d.op = opof(code[p], d.value, d.argc);
        if (d.op == op::glob) d.value = std::clamp(d.value, 0, 1024);
        c.nodes.push_back(d);
    }
    for (size_t p = 0; p < code.size(); ++p) {
        if (c.entryof[p] < 0) continue;
        DecodedNode& d = c.nodes[static_cast<size_t>(c.entryof[p])];
        d.first = static_cast<int32_t>(c.kids.size());
        for (int32_t i = 0; i < d.argc; ++i) c.kids.push_back(c.entryof[static_cast<size_t>(code[p + 3 + static_cast<size_t>(i)])]);
    }
}

namespace {
struct Context {
    const DecodedNode* nodes;
    const int32_t* kids;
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
template <bool E> int32_t ev(Context& x, int32_t e);

// Leaves are read in place; only inner nodes cost a call.
template <bool E> inline int32_t arg(Context& x, const DecodedNode& d, int32_t i)
{
    const int32_t e = x.kids[d.first + i];
    const DecodedNode& c = x.nodes[e];
    switch (c.op) {
    case op::num: return c.value;
    case op::loc: return readheap(x.heapbase + c.value);
    case op::glob: return globals[static_cast<size_t>(c.value)];
    default: return ev<E>(x, e);
    }
}

#define VD_STOPPED (E && x.stop)

// Operators and commands: arguments first, into commandargs, then the work.
template <bool E> int32_t evgeneral(Context& x, const DecodedNode& d)
{
    const int32_t n = d.argc;
    std::array<int32_t, maxcommandargs> v;
    for (int32_t i = 0; i < n; ++i) {
        v[static_cast<size_t>(i)] = arg<E>(x, d, i);
        if (VD_STOPPED) return 0;
    }
    std::copy(v.begin(), v.begin() + n, commandargs.begin());
    currentargc = n;
    resultregister = 0;
    if (d.op == op::math) evaluateoperator(d.value);
    else runcommand(d.value);
    return resultregister;
}

// A division the fast form leaves to the operator (by 0 or -1), as if it
// had never looked.
inline int32_t slowop(int32_t id)
{
    resultregister = 0;
    evaluateoperator(id);
    return resultregister;
}

// A call of a cached callable script (callsok held on entry and nothing in
// a pure subtree can change the cache): the arguments, then callfast.
template <bool E> int32_t evinvoke(Context& x, const DecodedNode& d)
{
    const int32_t n = d.argc;
    std::array<int32_t, maxcommandargs> v;
    for (int32_t i = 0; i < n; ++i) {
        v[static_cast<size_t>(i)] = arg<E>(x, d, i);
        if (VD_STOPPED) return 0;
    }
    return callfast(d.value, v.data(), n);
}

template <bool E> int32_t evswitch(Context& x, const DecodedNode& d)
{
    const int32_t argc = d.argc;
    const int32_t sel = arg<E>(x, d, 0);
    if (VD_STOPPED) return 0;
    int32_t m = 0;
    int32_t a = arg<E>(x, d, 1);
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
            bool flow = x.nodes[x.kids[d.first + argn]].kind == nodekind::flow;
            bool last = argn == argc - 1;
            if ((m == 1 && flow) || (m == 0 && (!flow || last))) break;
            ++argn;
        }
        a = arg<E>(x, d, argn);
        if (VD_STOPPED) return 0;
        ++argn;
    }
}

template <bool E> int32_t ev(Context& x, int32_t e)
{
    const DecodedNode& d = x.nodes[e];
    switch (d.op) {
    case op::num: return d.value;
    case op::glob: return globals[static_cast<size_t>(d.value)];
    case op::loc: return readheap(x.heapbase + d.value);
    default: break;
    }
    pollclose(1);
    if (d.op <= op::dec) {
        const int32_t a = arg<E>(x, d, 0);
        if (VD_STOPPED) return 0;
        const int32_t b = arg<E>(x, d, 1);
        if (VD_STOPPED) return 0;
        commandargs[0] = a;
        commandargs[1] = b;
        currentargc = 2;
        switch (d.op) {
        case op::mod: return (b != 0 && b != -1) ? a % b : slowop(2);
        case op::div: return (b != 0 && b != -1) ? a / b : slowop(3);
        case op::mul: return wrapmul(a, b);
        case op::sub: return wrapsub(a, b);
        case op::add: return wrapadd(a, b);
        case op::bxor: return a ^ b;
        case op::bor: return a | b;
        case op::band: return a & b;
        case op::eq: return a == b ? 1 : 0;
        case op::ne: return a != b ? 1 : 0;
        case op::lt: return a < b ? 1 : 0;
        case op::gt: return a > b ? 1 : 0;
        case op::le: return a <= b ? 1 : 0;
        case op::ge: return a >= b ? 1 : 0;
        case op::set: writevar(x, a, b); return 0;
        case op::inc: writevar(x, a, wrapadd(readvar(x, a), b)); return 0;
        default: writevar(x, a, wrapsub(readvar(x, a), b)); return 0;
        }
    }
    const int32_t argc = d.argc;
    switch (d.op) {
    case op::math:
    case op::command: return evgeneral<E>(x, d);
    case op::call: return evinvoke<E>(x, d);
    // The global-variable commands in place; out of range they go to the
    // command for its message.
    case op::readglobal: {
        const int32_t a = arg<E>(x, d, 0);
        if (VD_STOPPED) return 0;
        commandargs[0] = a;
        currentargc = 1;
        resultregister = 0;
        if (a >= 0 && a <= 1024) resultregister = globals[static_cast<size_t>(a)];
        else runcommand(cmd::readglobal);
        return resultregister;
    }
    case op::writeglobal: {
        const int32_t a = arg<E>(x, d, 0);
        if (VD_STOPPED) return 0;
        const int32_t b = arg<E>(x, d, 1);
        if (VD_STOPPED) return 0;
        commandargs[0] = a;
        commandargs[1] = b;
        currentargc = 2;
        resultregister = 0;
        if (a >= 0 && a <= 1024) globals[static_cast<size_t>(a)] = b;
        else runcommand(cmd::writeglobal);
        return resultregister;
    }
    case op::ifblock: {
        const int32_t c = arg<E>(x, d, 0);
        if (VD_STOPPED) return 0;
        if (c == 0) arg<E>(x, d, 2);
        else arg<E>(x, d, 1);
        return 0;
    }
    case op::whileloop:
        for (;;) {
            const int32_t c = arg<E>(x, d, 0);
            if (VD_STOPPED || c == 0) return 0;
            arg<E>(x, d, 1);
            if (VD_STOPPED) return 0;
            pollclose(1);
        }
    case op::forloop: {
        const int32_t ref = arg<E>(x, d, 0);
        if (VD_STOPPED) return 0;
        const int32_t start = arg<E>(x, d, 1);
        if (VD_STOPPED) return 0;
        writevar(x, ref, start);
        const int32_t end = arg<E>(x, d, 2);
        if (VD_STOPPED) return 0;
        const int32_t step = arg<E>(x, d, 3);
        if (VD_STOPPED) return 0;
        for (;;) {
            int32_t v = readvar(x, ref);
            if ((step > 0 && v > end) || (step < 0 && v < end)) return 0;
            arg<E>(x, d, 4);
            if (VD_STOPPED) return 0;
            writevar(x, ref, wrapadd(readvar(x, ref), step));
            pollclose(1);
        }
    }
    case op::switchblock: return evswitch<E>(x, d);
    case op::ret: {
        int32_t v = 0;
        for (int32_t i = 0; i < argc; ++i) {
            v = arg<E>(x, d, i);
            if (VD_STOPPED) return 0;
        }
        x.inst->ret = v;
        return v;
    }
    case op::exitreturn:
    case op::exitscript: {
        if constexpr (E) {
            int32_t v = 0;
            for (int32_t i = 0; i < argc; ++i) {
                v = arg<E>(x, d, i);
                if (x.stop) return 0;
            }
            if (d.op == op::exitreturn) x.inst->ret = v;
            x.stop = true;
            return 0;
        }
        [[fallthrough]];
    }
    default:
        for (int32_t i = 0; i < argc; ++i) {
            arg<E>(x, d, i);
            if (VD_STOPPED) return 0;
        }
        return 0;
    }
}

#undef VD_STOPPED
}

void walkbody(const CachedScript& c, ScriptInstance& callee)
{
    Context y{c.nodes.data(), c.kids.data(), callee.heapbase, &callee};
    ev<true>(y, c.entryof[0]);
}

int32_t evalpure(const CachedScript& c, int32_t p, ScriptInstance& s)
{
    const int32_t e = c.entryof[static_cast<size_t>(p)];
    int32_t v = 0;
    if (scriptregisterform && runfastcode(c, e, false, s, v)) return v;
    Context x{c.nodes.data(), c.kids.data(), s.heapbase, &s};
    return ev<false>(x, e);
}
