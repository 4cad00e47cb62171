// The interpreter: every running script is a small state machine walking its
// tree without host recursion; argument values and the saved position of
// every pending node live on the shared evaluation stack.
#include "script/scriptcore.h"

#include "gfx/input.h"
#include "gfx/text.h"
#include "platform/platform.h"
#include "state/exit.h"
#include "state/gamestate.h"
#include "util/debuglog.h"

#include <algorithm>

// Indexed from 0 for the bottom script up to topscript for the one that runs; callers wait below
// their callees.
std::array<ScriptInstance, maxinstances + 1> scriptinsts;
std::array<int32_t, heapcells> heap;
std::array<int32_t, maxcommandargs> commandargs;
// Value of the node that finished last; returntoparent pushes it as the parent's next argument
// value.
int32_t resultregister = 0;
int32_t currentargc = 0;
// Negative means no limit. Otherwise each round of the execution loop takes one: a budget of 2
// allows two rounds, and the third stops all scripts and leaves -1, so it must be set again for
// another limited run.
int64_t scriptnodebudget = -1;

int closepollcount = 0;

// A script that never waits keeps the tick; the close button still ends the program.
void pollclosenow()
{
    closepollcount = 0;
    platform::sleepms(0);
    if (keyval(-1) > 0) exitprogram(false, 0);
}

namespace {

// Needs topscript >= 0; with no script running the index would lie far outside the array.
ScriptInstance& top() { return scriptinsts[static_cast<size_t>(topscript)]; }

// Null while the instance's code is evicted, so callers test it before reading words.
const CachedScript* codeof(const ScriptInstance& s)
{
    return s.slot >= 0 ? &scriptcache[static_cast<size_t>(s.slot)] : nullptr;
}

// Reattaches an instance whose code was evicted; false when it cannot be loaded.
bool reattach(ScriptInstance& s)
{
    if (s.slot >= 0) return true;
    int slot = loadscriptcode(s.id);
    if (slot < 0) return false;
    s.slot = slot;
    // Balanced by the decrement in finishscript or stopallscripts, so attach an instance only
    // through this path.
    ++scriptcache[static_cast<size_t>(slot)].running;
    ++scriptcache[static_cast<size_t>(slot)].timesstarted;
    return true;
}

// Stopping blanks every running instance, including the one the caller still refers to, so callers
// must return at once and not touch its state.
void fatal(const std::string& message)
{
    reportscripterror(message);
    stopallscripts();
}

// Zero or a negative n pops nothing; callers count on this when they pass argn - 1 with argn at 0.
void popvalues(int32_t n)
{
    for (int32_t i = 0; i < n; ++i) fastpop32();
}

// Ends the node with value 0. Exactly argn values of this node must lie on the stack, which is why
// branches that skip an argument push a placeholder for it.
void finishnode(ScriptInstance& s)
{
    popvalues(s.argn);
    resultregister = 0;
    s.state = scriptstate::ret;
}

// Starts argument argn of the current node. Its position is saved on the evaluation stack above
// the values gathered so far, and the child takes over the instance's node fields until popframe
// restores them.
void descend(ScriptInstance& s)
{
    const CachedScript* c = codeof(s);
    // A node is kind, value and argument count, then one word per argument holding the child's
    // position: for a node at 10, argument 1 is found at word 14. The sum is 64-bit so that a
    // corrupt position cannot overflow.
    int64_t at = static_cast<int64_t>(s.ptr) + 3 + s.argn;
    if (c && (s.ptr < 0 || at < 0)) {
        fatal("script " + std::to_string(s.id) + " reached a node outside its code");
        return;
    }
    if (!c || s.argn >= s.argc || at >= c->wordcount) {
        // Only a malformed node (an "if" without its else-block, say) asks for
        // an argument it does not have; it then ends with the value 0.
        debuglog("script " + std::to_string(s.id) + " node at " + std::to_string(s.ptr) + " has no argument " + std::to_string(s.argn));
        finishnode(s);
        return;
    }
    const int32_t child = c->code[static_cast<size_t>(at)];
    // A pure child runs in one host call and leaves what its return would:
    // its value on the stack, the next argument due. Under a node budget
    // every node is counted through the state machine.
    uint8_t mark = (scriptfastform && scriptnodebudget < 0 && child >= 0 && static_cast<size_t>(child) < c->pure.size())
                       ? c->pure[static_cast<size_t>(child)]
                       : 0;
    if (mark == 1 || (mark == 2 && callsok(*c))) {
        int32_t v = evalpure(*c, child, s);
        fastpush32(v);
        resultregister = v;
        s.argn = wrapadd(s.argn, 1);
        s.state = scriptstate::next;
        return;
    }
    // Counts the saved frames; popframe takes it below 0 when the root node itself is left.
    ++s.depth;
    // popframe reads these five back in the opposite order, so the two lists must change together.
    fastpush32(s.ptr);
    fastpush32(s.kind);
    fastpush32(s.value);
    fastpush32(s.argc);
    fastpush32(s.argn);
    s.ptr = child;
    s.state = scriptstate::read;
}

// Leaves the current node for its parent, whose frame was saved on the
// stack; false (and the script done) when there is no parent.
bool popframe(ScriptInstance& s)
{
    --s.depth;
    if (s.depth < 0) {
        s.state = scriptstate::done;
        return false;
    }
    s.argn = fastpop32();
    s.argc = fastpop32();
    s.value = fastpop32();
    s.kind = fastpop32();
    s.ptr = fastpop32();
    return true;
}

// The frame has to come off before the result goes on, because the frame lies above the parent's
// earlier values and the result must join those.
void returntoparent(ScriptInstance& s)
{
    if (!popframe(s)) return;
    fastpush32(resultregister);
    s.argn = wrapadd(s.argn, 1);
    s.state = scriptstate::next;
}

// False on a fatal error (all scripts stopped).
bool readnode(ScriptInstance& s)
{
    const CachedScript* c = codeof(s);
    // The three header words at ptr, ptr + 1 and ptr + 2 must all lie inside the code.
    if (!c || s.ptr < 0 || static_cast<int64_t>(s.ptr) + 2 >= c->wordcount) {
        fatal("script " + std::to_string(s.id) + " reached a node outside its code");
        return false;
    }
    const int32_t* w = c->code.data() + s.ptr;
    s.kind = w[0];
    s.value = w[1];
    s.argc = w[2];
    s.argn = 0;
    resultregister = 0;
    switch (s.kind) {
    case nodekind::number:
        resultregister = s.value;
        s.state = scriptstate::ret;
        return true;
    case nodekind::global:
        // An index outside the globals is pulled to the nearest end: -5 reads global 0 and 2000
        // reads global 1024.
        resultregister = globals[static_cast<size_t>(std::clamp(s.value, 0, 1024))];
        s.state = scriptstate::ret;
        return true;
    case nodekind::local:
        resultregister = readheap(static_cast<int64_t>(s.heapbase) + s.value);
        s.state = scriptstate::ret;
        return true;
    case nodekind::flow:
    case nodekind::math:
    case nodekind::command:
    case nodekind::call:
        // Inner nodes were checked at load; a corrupt context could still
        // land on a word run that claims more arguments than there are.
        if (s.argc < 0 || static_cast<int64_t>(s.ptr) + 2 + s.argc >= c->wordcount ||
            (s.kind != nodekind::flow && s.kind != nodekind::call && s.argc > maxcommandargs)) {
            fatal("script " + std::to_string(s.id) + " reached a node outside its code");
            return false;
        }
        // A node without arguments passes here too; nextstate then finds argn 0 not below argc 0
        // and completes it directly.
        s.state = scriptstate::next;
        return true;
    case nodekind::noop:
        fatal("interpretloop encountered noop");
        return false;
    default:
        fatal("Illegal statement type" + numtext(s.kind));
        return false;
    }
}

// Leaves n enclosing blocks, dropping the values that every node passed on the way still holds,
// then returns from the last block to the node that contains it. Nodes that are not blocks are
// left without being counted. When the nesting runs out first, popframe marks the script done.
void unwindblocks(ScriptInstance& s, int32_t n)
{
    while (n > 0) {
        if (!popframe(s)) return;
        if (s.kind == nodekind::flow && s.value == flowid::doblock) --n;
        popvalues(valuesheld(s.kind, s.value, s.argn));
    }
    returntoparent(s);
}

bool isloop(const ScriptInstance& s)
{
    return s.kind == nodekind::flow && (s.value == flowid::forloop || s.value == flowid::whileloop);
}

// Pops a flow node's evaluated values, the last being its count (1 when none).
int32_t popcount(ScriptInstance& s)
{
    int32_t n = 1;
    if (s.argn > 0) n = fastpop32();
    popvalues(s.argn - 1);
    return n;
}

// Looks up the kind of argument i without evaluating it; -1 stands for a position outside the code
// and matches no kind tested here.
int32_t argkind(const ScriptInstance& s, int32_t i)
{
    const CachedScript* c = codeof(s);
    int64_t at = static_cast<int64_t>(s.ptr) + 3 + i;
    if (!c || s.ptr < 0 || at < 0 || at >= c->wordcount) return -1;
    int32_t p = c->code[static_cast<size_t>(at)];
    if (p < 0 || p >= c->wordcount) return -1;
    return c->code[static_cast<size_t>(p)];
}

// Moves argn to the next argument worth evaluating. The caller has popped the last value and the
// flag m, leaving the selector on top. With m 1 only a flow node will do, the block to run; with m
// 0 it is the next case value, or the last argument even if that is a block. Skipped arguments
// push nothing, so a switch holds three values at most, whatever argn says.
void switchscan(ScriptInstance& s, int32_t m)
{
    for (;;) {
        if (s.argn >= s.argc) {
            fastpop32();
            resultregister = 0;
            s.state = scriptstate::ret;
            return;
        }
        bool flow = argkind(s, s.argn) == nodekind::flow;
        bool last = s.argn == s.argc - 1;
        if ((m == 1 && flow) || (m == 0 && (!flow || last))) {
            fastpush32(m);
            s.state = scriptstate::doarg;
            return;
        }
        ++s.argn;
    }
}

// Flow rules while arguments remain; false on a fatal error.
bool flowargument(ScriptInstance& s)
{
    switch (s.value) {
    case flowid::ifblock:
        if (s.argn == 0) s.state = scriptstate::doarg;
        else if (s.argn == 1) {
            // Popped and pushed back, as the condition still counts as one of the node's values.
            int32_t c = fastpop32();
            fastpush32(c);
            if (c == 0) {
                s.argn = 2;
                // Stands in for the skipped first branch, so that three values match argn 3 when
                // the else-branch is done.
                fastpush32(0);
            }
            s.state = scriptstate::doarg;
        } else if (s.argn == 2) finishnode(s);
        else { fatal("if statement overstepped bounds"); return false; }
        return true;
    case flowid::whileloop:
        if (s.argn == 0) s.state = scriptstate::doarg;
        else if (s.argn == 1) {
            // The condition is consumed here, so a false one leaves nothing to pop and finishnode
            // would take a value too many. A true one is replaced by 0 to keep the count at two
            // after the body.
            if (fastpop32() == 0) {
                resultregister = 0;
                s.state = scriptstate::ret;
            } else {
                fastpush32(0);
                s.state = scriptstate::doarg;
            }
        } else { fatal("while statement has jumped the curb"); return false; }
        return true;
    case flowid::forloop:
        if (s.argn == 0 || s.argn == 1 || s.argn == 3) s.state = scriptstate::doarg;
        else if (s.argn == 2) {
            int32_t start = fastpop32(), ref = fastpop32();
            fastpush32(ref);
            fastpush32(start);
            // The variable is set before the end and step are evaluated, so those expressions
            // already see the start value.
            writescriptvar(ref, start);
            s.state = scriptstate::doarg;
        } else if (s.argn == 4) {
            // The four values are popped to be looked at and pushed back in the same order for the
            // next round. The end is inclusive: from 1 to 3 by 1 the body runs for 1, 2 and 3, and
            // the loop ends at 4. A step of 0 never satisfies the test.
            int32_t step = fastpop32(), end = fastpop32(), start = fastpop32(), ref = fastpop32();
            int32_t v = readscriptvar(ref);
            if ((step > 0 && v > end) || (step < 0 && v < end)) {
                resultregister = 0;
                s.state = scriptstate::ret;
            } else {
                fastpush32(ref);
                fastpush32(start);
                fastpush32(end);
                fastpush32(step);
                s.state = scriptstate::doarg;
            }
        } else { fatal("for statement is being difficult"); return false; }
        return true;
    case flowid::switchblock:
        if (s.argn == 0) s.state = scriptstate::doarg;
        else if (s.argn == 1) {
            // The match flag, lying between the selector and the latest case value: 0 for no match
            // yet, 1 for a matched block, 2 after a continue.
            fastpush32(0);
            s.state = scriptstate::doarg;
        } else {
            int32_t a = fastpop32(), m = fastpop32();
            if (m == 0) {
                int32_t sel = fastpop32();
                if (a == sel) m = 1;
                fastpush32(sel);
                switchscan(s, m);
            } else if (m == 1) {
                // The matched block has run; only the selector is left to drop.
                fastpop32();
                resultregister = 0;
                s.state = scriptstate::ret;
            } else {
                // After a continue the scan looks for the next block without comparing case
                // values, so control falls through to it.
                switchscan(s, 1);
            }
        }
        return true;
    default:
        s.state = scriptstate::doarg;
        return true;
    }
}

// Flow completion once every argument is evaluated; false on a fatal error.
bool flowcomplete(ScriptInstance& s)
{
    switch (s.value) {
    case flowid::whileloop:
        if (s.argn != 2) { fatal("while fell out of bounds, landed on " + std::to_string(s.argn)); return false; }
        popvalues(2);
        // The state stays at next, so the condition is evaluated afresh on the following round.
        s.argn = 0;
        return true;
    case flowid::forloop: {
        if (s.argn != 5) { fatal("for fell out of bounds, landed on " + std::to_string(s.argn)); return false; }
        // Drops the body's value, leaving the reference, start, end and step, with the step on top
        // and the reference three below it.
        fastpop32();
        int32_t step = fastpop32();
        fastpush32(step);
        int32_t ref;
        if (!peekstack32(3, ref)) ref = 0;
        writescriptvar(ref, wrapadd(readscriptvar(ref), step));
        // Back to the bounds test with the stored end and step, which are not evaluated again.
        s.argn = 4;
        return true;
    }
    case flowid::ret: {
        int32_t v = s.argn > 0 ? fastpop32() : 0;
        popvalues(s.argn - 1);
        // Only records the script's return value; the script goes on with the next node, unlike
        // exitreturn below.
        s.ret = v;
        resultregister = v;
        s.state = scriptstate::ret;
        return true;
    }
    case flowid::exitreturn: {
        int32_t v = s.argn > 0 ? fastpop32() : 0;
        popvalues(s.argn - 1);
        s.ret = v;
        unwindblocks(s, 9999);
        return true;
    }
    case flowid::exitscript:
        popvalues(s.argn);
        unwindblocks(s, 9999);
        return true;
    // The count is in blocks, not loops: from an if's block inside a loop's block it takes 2 to
    // reach the loop. Arriving at a loop finishes it; any other node carries on after the block
    // left.
    case flowid::breakloop: {
        int32_t n = popcount(s);
        unwindblocks(s, n);
        if (s.state != scriptstate::done && isloop(s)) finishnode(s);
        return true;
    }
    case flowid::continueloop: {
        int32_t n = popcount(s);
        unwindblocks(s, n);
        if (s.state == scriptstate::done) return true;
        if (s.kind == nodekind::flow && s.value == flowid::switchblock) {
            // Replaces the block's value and the flag by flag 2 and a dummy value, keeping the
            // three-value layout that flowargument and the switch's completion expect.
            popvalues(2);
            fastpush32(2);
            fastpush32(0);
        } else if (!isloop(s)) {
            // Outside loops and switches the left block's value is dropped and argn steps back, so
            // that same argument runs again.
            fastpop32();
            s.argn = wrapsub(s.argn, 1);
        }
        return true;
    }
    case flowid::switchblock:
        // Selector, match flag and last case value: a switch that ends with
        // fewer arguments (only in code no compiler writes) pushed fewer.
        popvalues(std::min(s.argn, 3));
        resultregister = 0;
        s.state = scriptstate::ret;
        return true;
    default:
        finishnode(s);
        return true;
    }
}

// State next; false when the step must end.
bool nextstate(ScriptInstance& s)
{
    if (s.argn < s.argc) {
        if (s.kind == nodekind::flow) return flowargument(s);
        s.state = scriptstate::doarg;
        return true;
    }
    switch (s.kind) {
    case nodekind::math:
    case nodekind::command: {
        int32_t n = std::clamp(s.argc, 0, maxcommandargs);
        // The last argument is on top of the stack, so the array is filled from its end.
        for (int32_t i = n - 1; i >= 0; --i) commandargs[static_cast<size_t>(i)] = fastpop32();
        // Cleared first, so an operator or command that sets no result yields 0.
        resultregister = 0;
        currentargc = n;
        if (s.kind == nodekind::math) evaluateoperator(s.value);
        else runcommand(s.value);
        // The command may have stopped every script or started one on top.
        if (topscript >= 0 && s.state == scriptstate::next) s.state = scriptstate::ret;
        return true;
    }
    case nodekind::call: {
        int r = startscript(s.value, topscript + 1, false, "indirect", 0);
        if (r == 1) {
            // The arguments are moved off the shared stack before the callee runs and pushes
            // values of its own. The calling node gets its value later, when finishscript puts it
            // in state ret.
            for (int32_t i = s.argc - 1; i >= 0; --i) storeargument(i, fastpop32());
        } else {
            popvalues(s.argc);
            resultregister = 0;
            s.state = scriptstate::ret;
        }
        return true;
    }
    case nodekind::flow:
        return flowcomplete(s);
    case nodekind::noop:
        fatal("stnext encountered noop " + std::to_string(s.value) + " at " + std::to_string(s.ptr) + " in " + std::to_string(topscript));
        return false;
    default:
        fatal("illegal kind " + std::to_string(s.kind) + " " + std::to_string(s.value) + " in stnext");
        return false;
    }
}

enum class Finish { endstep, startover, go };

// Removes the top script and resumes the one below: a caller receives the return value as its
// node's result, while a suspended script, marked by a negated state, gets its old state back and
// the return value is dropped.
Finish finishscript()
{
    ScriptInstance& ending = top();
    if (ending.slot >= 0) --scriptcache[static_cast<size_t>(ending.slot)].running;
    int32_t ret = ending.ret;
    ending.state = scriptstate::none;
    --topscript;
    if (topscript < 0) return Finish::endstep;
    ScriptInstance& t = top();
    // The caller's code may have been evicted while the callee ran.
    if (!reattach(t)) return Finish::endstep;
    scriptcache[static_cast<size_t>(t.slot)].lastused = ++usageclock;
    if (t.state < 0) {
        t.state = wrapneg(t.state);
        return Finish::startover;
    }
    resultregister = ret;
    t.state = scriptstate::ret;
    return Finish::go;
}


// The execution loop; true when the step must start over.
bool executionloop()
{
    {
        ScriptInstance& s = top();
        if (!reattach(s)) return false;
        scriptcache[static_cast<size_t>(s.slot)].lastused = ++usageclock;
    }
    for (;;) {
        if (topscript < 0) return false;
        // Fetched anew each round, since the previous one may have started or ended a script.
        ScriptInstance& s = top();
        if (s.slot < 0 && !reattach(s)) return false;
        if (scriptnodebudget >= 0 && --scriptnodebudget < 0) {
            stopallscripts();
            return false;
        }
        pollclose(1);
        switch (s.state) {
        case scriptstate::doarg: descend(s); break;
        case scriptstate::read: if (!readnode(s)) return false; break;
        case scriptstate::ret: returntoparent(s); break;
        case scriptstate::next: if (!nextstate(s)) return false; break;
        case scriptstate::done:
            switch (finishscript()) {
            case Finish::endstep: return false;
            case Finish::startover: return true;
            case Finish::go: break;
            }
            break;
        default: return false;   // wait, or a state a command left that only the next step may test
        }
    }
}
}

// Runs the top script until it waits, fails or no script is left. Waits are tested only here, not
// in the execution loop, which is why a resumed script with a restored state makes the step start
// over.
void interpreterstep()
{
    for (;;) {
        if (scriptwatchmode != 0) scriptwatch(scriptwatchmode);
        if (topscript < 0) return;
        ScriptInstance& s = top();
        if (s.state < 0) {
            reportscripterror("illegally suspended script");
            s.state = wrapneg(s.state);
            return;
        }
        if (s.state == scriptstate::none) {
            reportscripterror("script" + numtext(topscript) + " became stateless");
            return;
        }
        if (s.state == scriptstate::wait) {
            if (!testwait(s)) return;
            // The wait is over, so the node that caused it now returns to its parent.
            s.state = scriptstate::ret;
            continue;
        }
        if (!executionloop()) return;
    }
}

void interpretscripts() { interpreterstep(); }

void stopallscripts()
{
    for (int i = 0; i <= topscript && i <= maxinstances; ++i) {
        ScriptInstance& s = scriptinsts[static_cast<size_t>(i)];
        // Evicted instances hold no count, and the count is kept from dropping below 0.
        if (s.slot >= 0 && scriptcache[static_cast<size_t>(s.slot)].running > 0)
            --scriptcache[static_cast<size_t>(s.slot)].running;
        s = ScriptInstance{};
    }
    scriptinsts[0].heapbase = 0;
    topscript = -1;
    // Pending values and saved frames belong to the scripts just stopped, so the stack starts
    // afresh.
    makeevalstack();
}

// Stopping alone leaves the heap's old contents in place; here they are zeroed as well.
void setupscriptstacks()
{
    stopallscripts();
    heap.fill(0);
}

// Negative references are locals of the top script: -1 is its cell 0 and -3 its cell 2. From 0 to
// 1024 they are globals. The negation is done in 64 bits because the lowest 32-bit value has no
// positive counterpart.
int32_t readscriptvar(int32_t v)
{
    if (v < 0) {
        if (topscript < 0) return 0;
        return readheap(static_cast<int64_t>(top().heapbase) + (-static_cast<int64_t>(v) - 1));
    }
    if (v > 1024) {
        reportscripterror("Cannot read global" + numtext(v) + ". out of range");
        return 0;
    }
    return globals[static_cast<size_t>(v)];
}

// Uses the same numbering as readscriptvar; a local write with no script running is silently
// ignored.
void writescriptvar(int32_t v, int32_t value)
{
    if (v < 0) {
        if (topscript >= 0) writeheap(static_cast<int64_t>(top().heapbase) + (-static_cast<int64_t>(v) - 1), value);
        return;
    }
    if (v > 1024) {
        reportscripterror("Cannot write global" + numtext(v) + ". out of range");
        return;
    }
    globals[static_cast<size_t>(v)] = value;
}
