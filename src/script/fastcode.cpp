// The register form of pure subtrees: each one is compiled once, the first
// time the fast form enters it, into a flat list of instructions over a frame
// of temporaries, with the script's locals read and written in place on the
// heap and constants in the frame's first slots. Loops, ifs and switches
// become jumps; a called body's exit becomes a jump to its end.
//
// What the tree walker does stays true here: arguments are evaluated in
// order, an operator sees its arguments in commandargs, variables are read
// and written at the same moments (a local read that a later argument could
// change is copied first), and out-of-range globals and divisions by 0 or -1
// go to the operators and commands for their messages.
#include "script/fastform.h"

#include "state/gamestate.h"

#include <algorithm>
#include <map>

namespace {

// Instructions. The two-operand operators come in eight forms by where their
// operands are (frame slot or local cell) and where the result goes (a frame
// slot, or a local cell when the operator is the value of a setvar, which
// then leaves that setvar's arguments in commandargs):
// binary + 8 * operator + 4 * (to a local) + 2 * (a local) + (b local).
namespace vm {
enum : uint8_t {
    halt, movl, ldg,
    setl, setg, setv, incl, incg, incv, decl, decg, decv,
    math, command, call, rdg, wrg,
    jmp, jz, jne, jmppoll,
    fortestl, forstepl, fortestv, forstepv, setret, exitret,
    binary,   // first of the operators: mod, div, mul, sub, add, xor, or, and, ==, <>, <, >, <=, >=
};
constexpr int binaryops = 14, firstcompare = 8;
// A comparison whose only use is the test of an if or a while: it jumps (to
// d) when false. unless + 4 * (comparison - firstcompare) + operand form.
constexpr int unless = binary + 8 * binaryops;
constexpr int count = unless + 4 * (binaryops - firstcompare);
}

// Operands: a frame slot (>= 0) or local cell n as -n - 1.
constexpr bool islocal(int32_t o) { return o < 0; }
constexpr int32_t localcell(int32_t o) { return -o - 1; }

class Compiler {
public:
    Compiler(const CachedScript& c, bool body) : c_(c), body_(body) {}

    // False when the subtree cannot have a register form.
    bool build(int32_t root, FastCode& out)
    {
        writes_.assign(c_.nodes.size(), -1);
        consts_.push_back(0);
        collect(root);
        if (!ok_) return false;
        std::sort(consts_.begin(), consts_.end());
        consts_.erase(std::unique(consts_.begin(), consts_.end()), consts_.end());
        out.consts = consts_;
        std::copy_n(consts_.begin(), std::min<size_t>(consts_.size(), out.head.size()), out.head.begin());
        const int32_t k = static_cast<int32_t>(consts_.size());
        next_ = maxtemp_ = k;
        out_ = &out;
        const int32_t result = node(root);
        emit(vm::halt, 0, result);
        // At least the four slots pushframe copies the first constants into.
        out.frame = std::max<int32_t>(maxtemp_, static_cast<int32_t>(out.head.size()));
        out.maxlocal = maxlocal_;
        out.heaplimit = heapcells - maxlocal_;
        // A called body runs only once its instance has room for the
        // script's locals as well, so the limit may say so too: a call then
        // checks both at once.
        if (body_) out.heaplimit = std::max(0, std::min(out.heaplimit, heapcells - c_.localcount));
        out.polls = inner(root);
        return ok_ && maxtemp_ < 4096;
    }

private:
    const CachedScript& c_;
    bool body_;
    FastCode* out_ = nullptr;
    std::vector<int32_t> consts_;   // sorted: a constant's slot is its place
    std::vector<int8_t> writes_;
    int32_t next_ = 0, maxtemp_ = 0, maxlocal_ = -1;
    bool ok_ = true;

    const DecodedNode& at(int32_t e) const { return c_.nodes[static_cast<size_t>(e)]; }
    int32_t kid(int32_t e, int32_t i) const { return c_.kids[static_cast<size_t>(at(e).first + i)]; }
    int32_t here() const { return static_cast<int32_t>(out_->ins.size()); }
    int32_t constant(int32_t v) const
    {
        return static_cast<int32_t>(std::lower_bound(consts_.begin(), consts_.end(), v) - consts_.begin());
    }

    size_t emit(uint8_t op, int32_t d = 0, int32_t a = 0, int32_t b = 0, int32_t c = 0)
    {
        out_->ins.push_back(FastIns{op, d, a, b, c, 0});
        return out_->ins.size() - 1;
    }
    int32_t temp()
    {
        int32_t t = next_++;
        maxtemp_ = std::max(maxtemp_, next_);
        return t;
    }

    // Constants, and whether every local lies on the heap.
    void collect(int32_t e)
    {
        const DecodedNode& d = at(e);
        if (d.op == op::num) consts_.push_back(d.value);
        if (d.op == op::loc) {
            if (d.value < 0 || d.value >= heapcells) ok_ = false;
            else maxlocal_ = std::max(maxlocal_, d.value);
        }
        for (int32_t i = 0; i < d.argc; ++i) collect(kid(e, i));
    }

    // Inner nodes of a subtree: what the close poll counts for it.
    int32_t inner(int32_t e) const
    {
        const DecodedNode& d = at(e);
        if (d.op <= op::loc) return 0;
        int32_t n = 1;
        for (int32_t i = 0; i < d.argc; ++i) n += inner(kid(e, i));
        return n;
    }

    // Whether evaluating the subtree may change a variable.
    bool writes(int32_t e)
    {
        int8_t& w = writes_[static_cast<size_t>(e)];
        if (w >= 0) return w != 0;
        const DecodedNode& d = at(e);
        bool r;
        switch (d.op) {
        case op::num: case op::glob: case op::loc: r = false; break;
        case op::readglobal: case op::ifblock: case op::block: case op::whileloop:
        case op::switchblock: case op::ret:
            r = false;
            for (int32_t i = 0; i < d.argc && !r; ++i) r = writes(kid(e, i));
            break;
        default:
            r = !(d.op >= op::mod && d.op <= op::ge);
            for (int32_t i = 0; i < d.argc && !r; ++i) r = writes(kid(e, i));
            break;
        }
        w = r ? 1 : 0;
        return r;
    }

    bool laterwrites(int32_t e, int32_t i)
    {
        for (int32_t j = i + 1; j < at(e).argc; ++j)
            if (writes(kid(e, j))) return true;
        return false;
    }

    // Argument i of e as an operand; a local that a later argument may
    // change (or that must hold still through a loop) is copied first.
    int32_t argument(int32_t e, int32_t i, bool steady = false)
    {
        int32_t o = node(kid(e, i));
        if (islocal(o) && (steady || laterwrites(e, i))) {
            int32_t t = temp();
            emit(vm::movl, t, localcell(o));
            o = t;
        }
        return o;
    }

    // A variable reference known when compiling: a local cell on the heap or
    // a global in range.
    bool constref(int32_t e, bool& local, int32_t& index)
    {
        const DecodedNode& d = at(e);
        if (d.op != op::num) return false;
        if (d.value < 0 && -static_cast<int64_t>(d.value) - 1 < heapcells) {
            local = true;
            index = -d.value - 1;
            maxlocal_ = std::max(maxlocal_, index);
            return true;
        }
        if (d.value >= 0 && d.value <= 1024) {
            local = false;
            index = d.value;
            return true;
        }
        return false;
    }

    // A jump, patched later, taken when cond is 0; a comparison that only
    // made cond becomes the jump itself.
    size_t test(int32_t cond)
    {
        if (!out_->ins.empty()) {
            FastIns& last = out_->ins.back();
            const int kind = last.op - vm::binary;
            if (last.op >= vm::binary && last.op < vm::unless && kind % 8 < 4 && kind / 8 >= vm::firstcompare &&
                last.d == cond && cond >= static_cast<int32_t>(consts_.size())) {
                last.op = static_cast<uint8_t>(vm::unless + 4 * (kind / 8 - vm::firstcompare) + kind % 8);
                return out_->ins.size() - 1;
            }
        }
        return emit(vm::jz, 0, cond);
    }

    int32_t node(int32_t e)
    {
        const DecodedNode& d = at(e);
        const int32_t mark = next_;
        switch (d.op) {
        case op::num: return constant(d.value);
        case op::loc: return -d.value - 1;
        case op::glob: {
            int32_t t = temp();
            emit(vm::ldg, t, d.value);
            return t;
        }
        case op::set:
        case op::inc:
        case op::dec: {
            const uint8_t base = d.op == op::set ? vm::setl : d.op == op::inc ? vm::incl : vm::decl;
            bool local = false;
            int32_t index = 0;
            if (constref(kid(e, 0), local, index)) {
                int32_t v = argument(e, 1);
                const int32_t ref = at(kid(e, 0)).value;
                FastIns* last = out_->ins.empty() ? nullptr : &out_->ins.back();
                if (d.op == op::set && local && last && v >= static_cast<int32_t>(consts_.size()) && last->d == v &&
                    last->op >= vm::binary && (last->op - vm::binary) % 8 < 4) {
                    last->op = static_cast<uint8_t>(last->op + 4);
                    last->d = index;
                    last->c = ref;
                } else {
                    emit(static_cast<uint8_t>(base + (local ? 0 : 1)), index, v, ref);
                }
            } else {
                int32_t r = argument(e, 0);
                int32_t v = argument(e, 1);
                emit(static_cast<uint8_t>(base + 2), 0, r, v);
            }
            next_ = mark;
            return constant(0);
        }
        case op::math:
        case op::command:
        case op::call: {
            std::vector<int32_t> args;
            for (int32_t i = 0; i < d.argc; ++i) args.push_back(argument(e, i));
            const int32_t from = static_cast<int32_t>(out_->argv.size());
            out_->argv.insert(out_->argv.end(), args.begin(), args.end());
            next_ = mark;
            int32_t t = temp();
            const uint8_t op = d.op == op::math ? vm::math : d.op == op::command ? vm::command : vm::call;
            emit(op, t, from, d.argc, d.value);
            return t;
        }
        case op::readglobal: {
            int32_t a = argument(e, 0);
            next_ = mark;
            int32_t t = temp();
            emit(vm::rdg, t, a);
            return t;
        }
        case op::writeglobal: {
            int32_t a = argument(e, 0);
            int32_t b = argument(e, 1);
            next_ = mark;
            int32_t t = temp();
            emit(vm::wrg, t, a, b);
            return t;
        }
        case op::ifblock: {
            int32_t cond = node(kid(e, 0));
            size_t jz = test(cond);
            next_ = mark;
            node(kid(e, 1));
            next_ = mark;
            size_t jmp = emit(vm::jmp);
            out_->ins[jz].d = here();
            node(kid(e, 2));
            next_ = mark;
            out_->ins[jmp].d = here();
            return constant(0);
        }
        case op::whileloop: {
            const int32_t head = here();
            int32_t cond = node(kid(e, 0));
            size_t jz = test(cond);
            next_ = mark;
            node(kid(e, 1));
            next_ = mark;
            emit(vm::jmppoll, head);
            out_->ins.back().n = inner(kid(e, 1)) + 1;
            out_->ins[jz].d = here();
            return constant(0);
        }
        case op::forloop: return forloop(e, mark);
        case op::switchblock: return switchblock(e, mark);
        case op::ret: {
            int32_t v = constant(0);
            for (int32_t i = 0; i < d.argc; ++i) {
                next_ = mark;
                v = node(kid(e, i));
            }
            emit(vm::setret, 0, v);
            return v;
        }
        case op::exitscript:
        case op::exitreturn: {
            int32_t v = constant(0);
            for (int32_t i = 0; i < d.argc; ++i) {
                next_ = mark;
                v = node(kid(e, i));
            }
            // A called body ends here, and only a called body has exits.
            if (body_) {
                if (d.op == op::exitreturn) emit(vm::exitret, 0, v);
                else emit(vm::halt, 0, constant(0));
            }
            next_ = mark;
            return constant(0);
        }
        default:
            if (d.op >= op::mod && d.op <= op::ge) {
                int32_t a = argument(e, 0);
                int32_t b = argument(e, 1);
                next_ = mark;
                int32_t t = temp();
                const int form = (islocal(a) ? 2 : 0) + (islocal(b) ? 1 : 0);
                emit(static_cast<uint8_t>(vm::binary + 8 * (d.op - op::mod) + form), t,
                     islocal(a) ? localcell(a) : a, islocal(b) ? localcell(b) : b);
                return t;
            }
            // A block: its children in order, worth 0.
            for (int32_t i = 0; i < d.argc; ++i) {
                node(kid(e, i));
                next_ = mark;
            }
            return constant(0);
        }
    }

    // for (ref start end step body): ref and start first, the start written,
    // then end and step, each evaluated once; the test before every pass,
    // the step after it.
    int32_t forloop(int32_t e, int32_t mark)
    {
        bool local = false;
        int32_t index = 0;
        const bool fixed = constref(kid(e, 0), local, index) && local;
        int32_t ref = fixed ? 0 : argument(e, 0, true);
        int32_t start = argument(e, 1);
        if (fixed) emit(vm::setl, index, start, at(kid(e, 0)).value, 1);
        else emit(vm::setv, 0, ref, start, 1);
        int32_t end = argument(e, 2, true);
        int32_t step = argument(e, 3, true);
        const int32_t keep = next_;
        const int32_t polls = inner(kid(e, 4)) + 1;
        size_t test = emit(fixed ? vm::fortestl : vm::fortestv, 0, fixed ? index : ref, end, step);
        const int32_t bodystart = here();
        node(kid(e, 4));
        next_ = keep;
        emit(fixed ? vm::forstepl : vm::forstepv, bodystart, fixed ? index : ref, end, step);
        out_->ins.back().n = polls;
        out_->ins[test].d = here();
        next_ = mark;
        return constant(0);
    }

    // switch (selector, values and bodies...): the value arguments are
    // compared in turn; a match runs the next body and ends the switch; the
    // last argument, when no value matched, runs as the default.
    int32_t switchblock(int32_t e, int32_t mark)
    {
        const DecodedNode& d = at(e);
        const int32_t argc = d.argc;
        auto flow = [&](int32_t i) { return at(kid(e, i)).kind == nodekind::flow; };
        int32_t sel = argument(e, 0, true);
        const int32_t keep = next_;
        std::vector<size_t> toend;
        std::vector<std::pair<size_t, int32_t>> tobody;   // jump, body argument
        int32_t i = 1;
        for (;;) {
            int32_t a = node(kid(e, i));
            next_ = keep;
            if (i + 1 >= argc) break;
            size_t jne = emit(vm::jne, 0, a, sel);
            int32_t j = i + 1;
            while (j < argc && !flow(j)) ++j;
            if (j < argc) tobody.push_back({emit(vm::jmp), j});
            else toend.push_back(emit(vm::jmp));
            out_->ins[jne].d = here();
            int32_t k = i + 1;
            while (k < argc && flow(k) && k != argc - 1) ++k;
            if (k >= argc) break;
            if (flow(k)) {
                // The last argument, reached unmatched: the default body.
                tobody.push_back({emit(vm::jmp), k});
                break;
            }
            i = k;
        }
        toend.push_back(emit(vm::jmp));
        std::map<int32_t, int32_t> bodyat;
        for (auto& [jump, body] : tobody) {
            auto it = bodyat.find(body);
            if (it == bodyat.end()) {
                const int32_t start = here();
                bodyat[body] = start;
                node(kid(e, body));
                next_ = keep;
                toend.push_back(emit(vm::jmp));
                it = bodyat.find(body);
            }
            out_->ins[jump].d = it->second;
        }
        for (size_t j : toend) out_->ins[j].d = here();
        next_ = mark;
        return constant(0);
    }
};

// A subtree of a few operators without loops or calls walks as fast as it
// runs compiled; building its register form would cost more than it saves.
bool worthcompiling(const CachedScript& c, int32_t e)
{
    int32_t budget = 4;
    std::array<int32_t, 8> todo{e};
    size_t n = 1;
    while (n > 0) {
        const DecodedNode& d = c.nodes[static_cast<size_t>(todo[--n])];
        if (d.op <= op::loc) continue;
        if (d.op == op::whileloop || d.op == op::forloop || d.op == op::call || --budget == 0) return true;
        for (int32_t i = 0; i < d.argc; ++i) {
            if (n == todo.size()) return true;
            todo[n++] = c.kids[static_cast<size_t>(d.first + i)];
        }
    }
    return false;
}

// The register form of entry e (or of the called body), built on first use;
// nullptr when it has none.
const FastCode* fastcodefor(const CachedScript& c, int32_t e, bool body)
{
    if (e < 0 || static_cast<size_t>(e) >= c.fastentry.size()) return nullptr;
    int32_t& slot = body ? c.bodycode : c.fastentry[static_cast<size_t>(e)];
    if (slot == -1 && !body && !worthcompiling(c, e)) slot = -2;
    if (slot == -1) {
        FastCode code;
        Compiler cc(c, body);
        if (cc.build(e, code)) {
            c.fastcodes.push_back(std::move(code));
            slot = static_cast<int32_t>(c.fastcodes.size()) - 1;
        } else {
            slot = -2;
        }
    }
    if (slot < 0) return nullptr;
    const FastCode* k = &c.fastcodes[static_cast<size_t>(slot)];
    if (body) c.bodyfast = k;
    return k;
}

// The frames of every register form running now (calls nest).
std::array<int32_t, 1 << 16> framepool;
size_t framesp = 0;

// Whether code k may run for instance s now: its frame fits and its locals
// lie on the heap.
bool fits(const FastCode& k, const ScriptInstance& s)
{
    return framesp + static_cast<size_t>(k.frame) <= framepool.size() && s.heapbase >= 0 && s.heapbase < k.heaplimit;
}

// Inlined by force: in the call instruction it is on the hot path of every call.
#define VD_INLINE __attribute__((always_inline)) inline
VD_INLINE int32_t* pushframe(const FastCode& k)
{
    int32_t* T = framepool.data() + framesp;
    framesp += static_cast<size_t>(k.frame);
    // The first four slots in one copy (the frame always has them); most
    // scripts have no more constants than that.
    std::memcpy(T, k.head.data(), sizeof k.head);
    if (k.consts.size() > k.head.size()) std::copy(k.consts.begin() + 4, k.consts.end(), T + 4);
    pollclose(k.polls);
    return T;
}

// What startscript does to start cached script e (in slot) as instance top
// without suspending its caller, its arguments stored, once every check has
// passed: the counts the cache evicts by, a fresh instance record, its
// locals.
VD_INLINE void enterinstance(CachedScript& e, int slot, int top, int32_t id, const int32_t* args, int32_t n)
{
    ScriptInstance& s = scriptinsts[static_cast<size_t>(top)];
    const int32_t base = s.heapbase;
    ++e.timesstarted;
    e.lastused = ++usageclock;
    // Every field as a fresh instance has it (written one by one: the
    // compiler would make a library call of clearing the whole record).
    s.slot = slot;
    s.state = scriptstate::read;
    s.ptr = s.ret = s.kind = s.value = s.argc = s.argn = s.depth = s.waitarg = 0;
    s.id = id;
    scriptinsts[static_cast<size_t>(top) + 1].heapbase = base + e.localcount;
    // The locals start at 0 and the first of them take the arguments.
    // (Written out for the few locals most scripts have: a loop here costs
    // more than the call's own work.)
    const int32_t given = std::min(n, e.argcount);
    int32_t* cell = heap.data() + base;
    auto put = [&](int32_t i) { cell[i] = i < given ? args[i] : 0; };
    const int32_t locals = e.localcount;
    if (locals <= 4) {
        if (locals > 0) put(0);
        if (locals > 1) put(1);
        if (locals > 2) put(2);
        if (locals > 3) put(3);
    } else {
        for (int32_t i = 0; i < locals; ++i) put(i);
    }
    for (int32_t i = e.localcount; i < given; ++i) writeheap(static_cast<int64_t>(base) + i, args[i]);
    ++e.running;
    topscript = top;
}

// startscript's work for a cached script started on top without suspending
// its caller, with its arguments stored; anything out of the ordinary (no
// such script cached, no instance or heap left) goes to startscript, which
// says what went wrong.
// hint is the slot the script was found in last time.
VD_INLINE bool quickstart(int32_t id, const int32_t* args, int32_t n, int32_t& hint)
{
    const int top = topscript + 1;
    if (id == 0 || top < 0 || top >= maxinstances) return false;
    int slot = hint;
    if (slot < 0 || slot >= cacheslots || scriptcache[static_cast<size_t>(slot)].id != id) slot = hint = findcachedscript(id);
    if (slot < 0) return false;
    CachedScript& e = scriptcache[static_cast<size_t>(slot)];
    const int32_t base = scriptinsts[static_cast<size_t>(top)].heapbase;
    if (base < 0 || static_cast<int64_t>(base) + e.localcount > heapcells - 1) return false;
    enterinstance(e, slot, top, id, args, n);
    return true;
}

// The end of a called script, as the state machine ends it: its return
// value becomes the call's.
// (Inside the register form nothing reads resultregister before writing it,
// so only a call from outside leaves the value there.)
VD_INLINE int32_t endcall(const CachedScript& calleecode, ScriptInstance& callee, const CachedScript& callercode)
{
    --calleecode.running;
    const int32_t ret = callee.ret;
    callee.state = scriptstate::none;
    --topscript;
    callercode.lastused = ++usageclock;
    return ret;
}
int32_t endcall()
{
    ScriptInstance& callee = scriptinsts[static_cast<size_t>(topscript)];
    resultregister = endcall(scriptcache[static_cast<size_t>(callee.slot)], callee,
                             scriptcache[static_cast<size_t>(scriptinsts[static_cast<size_t>(topscript) - 1].slot)]);
    return resultregister;
}

// A caller's place while the script it called runs in the same loop.
struct CallFrame {
    const FastIns* ip;
    const FastCode* k;
    int32_t* T;
    int32_t* L;
    ScriptInstance* s;
};
constexpr int maxcallframes = maxinstances + 2;
std::array<CallFrame, maxcallframes> callframes;
int callframetop = 0;

int32_t slowop(int32_t id)
{
    resultregister = 0;
    evaluateoperator(id);
    return resultregister;
}

int32_t readref(int32_t heapbase, int32_t v)
{
    if (v < 0) return readheap(static_cast<int64_t>(heapbase) + (-static_cast<int64_t>(v) - 1));
    if (v > 1024) return readscriptvar(v);
    return globals[static_cast<size_t>(v)];
}

void writeref(int32_t heapbase, int32_t v, int32_t value)
{
    if (v < 0) writeheap(static_cast<int64_t>(heapbase) + (-static_cast<int64_t>(v) - 1), value);
    else if (v > 1024) writescriptvar(v, value);
    else globals[static_cast<size_t>(v)] = value;
}

inline int32_t vd_operand(const int32_t* T, const int32_t* L, int32_t o) { return o >= 0 ? T[o] : L[-o - 1]; }

bool fordone(int32_t v, int32_t end, int32_t step) { return (step > 0 && v > end) || (step < 0 && v < end); }

// Runs code from its first instruction to its end. A call of a script whose
// body has a register form goes on in this same loop: the caller's place is
// kept in callframes and taken back when the body ends.
int32_t run(const FastCode& code, int32_t* T, int32_t* L, ScriptInstance& inst)
{
    const FastCode* k = &code;
    ScriptInstance* s = &inst;
    const FastIns* ip = k->ins.data();
    const int bottom = callframetop;
#define get(o) vd_operand(T, L, o)

#define VD_UNLESS_LABELS(n) &&unless_##n##_tt, &&unless_##n##_tl, &&unless_##n##_lt, &&unless_##n##_ll
#define VD_BIN_LABELS(n) &&n##_tt, &&n##_tl, &&n##_lt, &&n##_ll, &&n##_ttl, &&n##_tll, &&n##_ltl, &&n##_lll
    static const void* const labels[vm::count] = {
        &&l_halt, &&l_movl, &&l_ldg,
        &&l_setl, &&l_setg, &&l_setv, &&l_incl, &&l_incg, &&l_incv, &&l_decl, &&l_decg, &&l_decv,
        &&l_math, &&l_command, &&l_call, &&l_rdg, &&l_wrg,
        &&l_jmp, &&l_jz, &&l_jne, &&l_jmppoll,
        &&l_fortestl, &&l_forstepl, &&l_fortestv, &&l_forstepv, &&l_setret, &&l_exitret,
        VD_BIN_LABELS(mod), VD_BIN_LABELS(div), VD_BIN_LABELS(mul), VD_BIN_LABELS(sub),
        VD_BIN_LABELS(add), VD_BIN_LABELS(bxor), VD_BIN_LABELS(bor), VD_BIN_LABELS(band),
        VD_BIN_LABELS(eq), VD_BIN_LABELS(ne), VD_BIN_LABELS(lt), VD_BIN_LABELS(gt),
        VD_BIN_LABELS(le), VD_BIN_LABELS(ge),
        VD_UNLESS_LABELS(eq), VD_UNLESS_LABELS(ne), VD_UNLESS_LABELS(lt), VD_UNLESS_LABELS(gt),
        VD_UNLESS_LABELS(le), VD_UNLESS_LABELS(ge),
    };
#undef VD_UNLESS_LABELS
#undef VD_BIN_LABELS
#define VD_NEXT goto *labels[(++ip)->op]
#define VD_JUMP(to) do { ip = k->ins.data() + (to); goto *labels[ip->op]; } while (0)
#define VD_BIN_FORM(n, form, x, y, expr) \
    n##_##form : { \
        const int32_t a = x, b = y; \
        commandargs[0] = a; \
        commandargs[1] = b; \
        T[ip->d] = (expr); \
        VD_NEXT; \
    }
#define VD_BIN_SET(n, form, x, y, expr) \
    n##_##form : { \
        const int32_t a = x, b = y; \
        commandargs[0] = a; \
        commandargs[1] = b; \
        const int32_t r = (expr); \
        L[ip->d] = r; \
        commandargs[0] = ip->c; \
        commandargs[1] = r; \
        VD_NEXT; \
    }
#define VD_BIN(n, expr) \
    VD_BIN_FORM(n, tt, T[ip->a], T[ip->b], expr) \
    VD_BIN_FORM(n, tl, T[ip->a], L[ip->b], expr) \
    VD_BIN_FORM(n, lt, L[ip->a], T[ip->b], expr) \
    VD_BIN_FORM(n, ll, L[ip->a], L[ip->b], expr) \
    VD_BIN_SET(n, ttl, T[ip->a], T[ip->b], expr) \
    VD_BIN_SET(n, tll, T[ip->a], L[ip->b], expr) \
    VD_BIN_SET(n, ltl, L[ip->a], T[ip->b], expr) \
    VD_BIN_SET(n, lll, L[ip->a], L[ip->b], expr)

    goto *labels[ip->op];

    VD_BIN(mod, (b != 0 && b != -1) ? a % b : slowop(2))
    VD_BIN(div, (b != 0 && b != -1) ? a / b : slowop(3))
    VD_BIN(mul, wrapmul(a, b))
    VD_BIN(sub, wrapsub(a, b))
    VD_BIN(add, wrapadd(a, b))
    VD_BIN(bxor, a ^ b)
    VD_BIN(bor, a | b)
    VD_BIN(band, a & b)
    VD_BIN(eq, a == b ? 1 : 0)
    VD_BIN(ne, a != b ? 1 : 0)
    VD_BIN(lt, a < b ? 1 : 0)
    VD_BIN(gt, a > b ? 1 : 0)
    VD_BIN(le, a <= b ? 1 : 0)
    VD_BIN(ge, a >= b ? 1 : 0)

#define VD_UNLESS_FORM(n, form, x, y, cond) \
    unless_##n##_##form : { \
        const int32_t a = x, b = y; \
        commandargs[0] = a; \
        commandargs[1] = b; \
        if (!(cond)) VD_JUMP(ip->d); \
        VD_NEXT; \
    }
#define VD_UNLESS(n, cond) \
    VD_UNLESS_FORM(n, tt, T[ip->a], T[ip->b], cond) \
    VD_UNLESS_FORM(n, tl, T[ip->a], L[ip->b], cond) \
    VD_UNLESS_FORM(n, lt, L[ip->a], T[ip->b], cond) \
    VD_UNLESS_FORM(n, ll, L[ip->a], L[ip->b], cond)
    VD_UNLESS(eq, a == b)
    VD_UNLESS(ne, a != b)
    VD_UNLESS(lt, a < b)
    VD_UNLESS(gt, a > b)
    VD_UNLESS(le, a <= b)
    VD_UNLESS(ge, a >= b)
#undef VD_UNLESS
#undef VD_UNLESS_FORM

l_exitret: {
    const int32_t v = get(ip->a);
    s->ret = v;
    if (callframetop == bottom) return v;
    goto l_return;
}
l_halt: {
    const int32_t v = get(ip->a);
    if (callframetop == bottom) return v;
}
l_return: {
    // A called body ends: its caller goes on after the call.
    framesp -= static_cast<size_t>(k->frame);
    const CallFrame& f = callframes[static_cast<size_t>(--callframetop)];
    const int32_t ret = endcall(scriptcache[static_cast<size_t>(s->slot)], *s, scriptcache[static_cast<size_t>(f.s->slot)]);
    ip = f.ip;
    k = f.k;
    T = f.T;
    L = f.L;
    s = f.s;
    T[ip->d] = ret;
    VD_NEXT;
}
l_movl:
    T[ip->d] = L[ip->a];
    VD_NEXT;
l_ldg:
    T[ip->d] = globals[static_cast<size_t>(ip->a)];
    VD_NEXT;
    // The variable operators: d is the cell or global, b the reference as
    // the script gave it; c is 1 for a for loop's start, which the loop
    // writes without an operator.
l_setl: {
    const int32_t v = get(ip->a);
    if (ip->c == 0) { commandargs[0] = ip->b; commandargs[1] = v; }
    L[ip->d] = v;
    VD_NEXT;
}
l_setg: {
    const int32_t v = get(ip->a);
    commandargs[0] = ip->b;
    commandargs[1] = v;
    globals[static_cast<size_t>(ip->d)] = v;
    VD_NEXT;
}
l_setv: {
    const int32_t r = get(ip->a), v = get(ip->b);
    if (ip->c == 0) { commandargs[0] = r; commandargs[1] = v; }
    writeref(s->heapbase, r, v);
    VD_NEXT;
}
l_incl: {
    const int32_t v = get(ip->a);
    commandargs[0] = ip->b;
    commandargs[1] = v;
    L[ip->d] = wrapadd(L[ip->d], v);
    VD_NEXT;
}
l_incg: {
    const int32_t v = get(ip->a);
    commandargs[0] = ip->b;
    commandargs[1] = v;
    globals[static_cast<size_t>(ip->d)] = wrapadd(globals[static_cast<size_t>(ip->d)], v);
    VD_NEXT;
}
l_incv: {
    const int32_t r = get(ip->a), v = get(ip->b);
    commandargs[0] = r;
    commandargs[1] = v;
    writeref(s->heapbase, r, wrapadd(readref(s->heapbase, r), v));
    VD_NEXT;
}
l_decl: {
    const int32_t v = get(ip->a);
    commandargs[0] = ip->b;
    commandargs[1] = v;
    L[ip->d] = wrapsub(L[ip->d], v);
    VD_NEXT;
}
l_decg: {
    const int32_t v = get(ip->a);
    commandargs[0] = ip->b;
    commandargs[1] = v;
    globals[static_cast<size_t>(ip->d)] = wrapsub(globals[static_cast<size_t>(ip->d)], v);
    VD_NEXT;
}
l_decv: {
    const int32_t r = get(ip->a), v = get(ip->b);
    commandargs[0] = r;
    commandargs[1] = v;
    writeref(s->heapbase, r, wrapsub(readref(s->heapbase, r), v));
    VD_NEXT;
}
l_math:
l_command: {
    const int32_t n = ip->b;
    for (int32_t i = 0; i < n; ++i) commandargs[static_cast<size_t>(i)] = get(k->argv[static_cast<size_t>(ip->a + i)]);
    currentargc = n;
    resultregister = 0;
    if (ip->op == vm::math) evaluateoperator(ip->c);
    else runcommand(ip->c);
    T[ip->d] = resultregister;
    VD_NEXT;
}
l_call: {
    std::array<int32_t, maxcommandargs> v;
    const int32_t n = ip->b;
    const int32_t* given = k->argv.data() + ip->a;
    if (n == 1) v[0] = get(given[0]);   // most calls pass one argument
    else
        for (int32_t i = 0; i < n; ++i) v[static_cast<size_t>(i)] = get(given[i]);
    // The usual call, checked all at once: the script still in the slot it
    // was found in last time with its body compiled (an empty slot has no
    // body, so id 0 never passes), an instance free, and room for its locals
    // and frame. It does what quickstart and the entry below do.
    if (const uint32_t slot = static_cast<uint32_t>(ip->hint), top = static_cast<uint32_t>(topscript + 1);
        slot < cacheslots && top < maxinstances && callframetop < maxcallframes) {
        CachedScript& e = scriptcache[slot];
        const FastCode* body = e.bodyfast;
        ScriptInstance& callee = scriptinsts[top];
        if (body && e.id == ip->c && static_cast<uint32_t>(callee.heapbase) < static_cast<uint32_t>(body->heaplimit) &&
            framesp + static_cast<size_t>(body->frame) <= framepool.size()) {
            enterinstance(e, static_cast<int>(slot), static_cast<int>(top), ip->c, v.data(), n);
            callframes[static_cast<size_t>(callframetop++)] = CallFrame{ip, k, T, L, s};
            T = pushframe(*body);
            k = body;
            L = heap.data() + callee.heapbase;
            s = &callee;
            ip = k->ins.data();
            goto *labels[ip->op];
        }
    }
    if (callframetop < maxcallframes && quickstart(ip->c, v.data(), n, ip->hint)) {
        ScriptInstance& callee = scriptinsts[static_cast<size_t>(topscript)];
        const CachedScript& calleecode = scriptcache[static_cast<size_t>(callee.slot)];
        const FastCode* body = calleecode.bodyfast ? calleecode.bodyfast : fastcodefor(calleecode, calleecode.entryof[0], true);
        if (body && fits(*body, callee)) {
            callframes[static_cast<size_t>(callframetop++)] = CallFrame{ip, k, T, L, s};
            T = pushframe(*body);
            k = body;
            L = heap.data() + callee.heapbase;
            s = &callee;
            ip = k->ins.data();
            goto *labels[ip->op];
        }
        walkbody(calleecode, callee);
        T[ip->d] = endcall(calleecode, callee, scriptcache[static_cast<size_t>(s->slot)]);
        VD_NEXT;
    }
    T[ip->d] = callfast(ip->c, v.data(), n);
    VD_NEXT;
}
l_rdg: {
    const int32_t a = get(ip->a);
    commandargs[0] = a;
    currentargc = 1;
    resultregister = 0;
    if (a >= 0 && a <= 1024) resultregister = globals[static_cast<size_t>(a)];
    else runcommand(114);
    T[ip->d] = resultregister;
    VD_NEXT;
}
l_wrg: {
    const int32_t a = get(ip->a), b = get(ip->b);
    commandargs[0] = a;
    commandargs[1] = b;
    currentargc = 2;
    resultregister = 0;
    if (a >= 0 && a <= 1024) globals[static_cast<size_t>(a)] = b;
    else runcommand(115);
    T[ip->d] = resultregister;
    VD_NEXT;
}
l_jmp:
    VD_JUMP(ip->d);
l_jz:
    if (get(ip->a) == 0) VD_JUMP(ip->d);
    VD_NEXT;
l_jne:
    if (get(ip->a) != get(ip->b)) VD_JUMP(ip->d);
    VD_NEXT;
l_jmppoll:
    pollclose(ip->n);
    VD_JUMP(ip->d);
    // for loops: a the cell (or the reference), b the end, c the step; the
    // test jumps out (d) when done, the step jumps back to the body (d).
l_fortestl:
    if (fordone(L[ip->a], get(ip->b), get(ip->c))) VD_JUMP(ip->d);
    VD_NEXT;
l_forstepl: {
    const int32_t step = get(ip->c);
    const int32_t v = wrapadd(L[ip->a], step);
    L[ip->a] = v;
    pollclose(ip->n);
    if (!fordone(v, get(ip->b), step)) VD_JUMP(ip->d);
    VD_NEXT;
}
l_fortestv:
    if (fordone(readref(s->heapbase, get(ip->a)), get(ip->b), get(ip->c))) VD_JUMP(ip->d);
    VD_NEXT;
l_forstepv: {
    const int32_t r = get(ip->a), step = get(ip->c);
    writeref(s->heapbase, r, wrapadd(readref(s->heapbase, r), step));
    pollclose(ip->n);
    if (!fordone(readref(s->heapbase, r), get(ip->b), step)) VD_JUMP(ip->d);
    VD_NEXT;
}
l_setret:
    s->ret = get(ip->a);
    VD_NEXT;

#undef get
#undef VD_BIN
#undef VD_BIN_SET
#undef VD_BIN_FORM
#undef VD_JUMP
#undef VD_NEXT
}

} // namespace

bool runfastcode(const CachedScript& c, int32_t e, bool body, ScriptInstance& s, int32_t& out)
{
    const FastCode* k = fastcodefor(c, e, body);
    if (!k || !fits(*k, s)) return false;
    int32_t* T = pushframe(*k);
    out = run(*k, T, heap.data() + s.heapbase, s);
    framesp -= static_cast<size_t>(k->frame);
    return true;
}

int32_t callfast(int32_t id, const int32_t* args, int32_t n)
{
    static const std::string indirect = "indirect";
    int32_t hint = -1;
    if (!quickstart(id, args, n, hint)) {
        if (startscript(id, topscript + 1, false, indirect, 0) != 1) {
            resultregister = 0;
            return 0;
        }
        for (int32_t i = n - 1; i >= 0; --i) storeargument(i, args[i]);
    }
    ScriptInstance& callee = scriptinsts[static_cast<size_t>(topscript)];
    CachedScript& code = scriptcache[static_cast<size_t>(callee.slot)];
    int32_t ignored = 0;
    if (!(scriptregisterform && runfastcode(code, code.entryof[0], true, callee, ignored))) walkbody(code, callee);
    return endcall();
}
