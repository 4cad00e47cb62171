// Internal state of the script engine: the code cache, the running
// instances, the local heap and the evaluation stack.
#pragma once

#include "util/arith.h"

#include "script/commandtable.h"
#include "script/scriptengine.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

constexpr int cacheslots = 128;
constexpr int cachelimit = 65536;   // code words over all cached scripts
constexpr int maxinstances = 128;   // instance indices 0..127 may run
constexpr int heapcells = 2049;     // 0..2048
constexpr int maxcommandargs = 33;

// A node as the fast form walks it: what it does (a dense operation code),
// its argument count, its value (constant, variable, id) and where its
// children start in the script's kid list.
struct DecodedNode {
    uint8_t op = 0;
    uint8_t kind = 0;   // the node kind in the code words
    int32_t argc = 0;
    int32_t value = 0;
    int32_t first = 0;
};

// The register form of a pure subtree (fastcode.cpp): instructions over a
// frame of temporaries (constants first), the script's locals in place and
// the globals. Built once, the first time the fast form enters the subtree.
struct FastIns {
    uint8_t op = 0;
    int32_t d = 0, a = 0, b = 0, c = 0;
    int32_t n = 0;   // a loop's nodes per pass, for the close poll
    mutable int32_t hint = -1;   // a call's: the cache slot its script was in last time
};
struct FastCode {
    std::vector<FastIns> ins;
    std::vector<int32_t> argv;     // operand lists of commands, operators and calls
    std::vector<int32_t> consts;   // the frame's first slots
    std::array<int32_t, 4> head{};   // the first four of consts, 0 past its end
    int32_t frame = 0;             // constants + temporaries
    int32_t maxlocal = -1;         // highest local cell it touches (-1 none)
    // heapcells - maxlocal: the instance's heap base must lie below (for a
    // called body, low enough to leave room for the script's locals too).
    int32_t heaplimit = 0;
    int32_t polls = 0;             // nodes counted towards the close poll on entry
};

struct CachedScript {
    int32_t id = 0;
    // Mutable: the fast form keeps these counts as it runs a script's code.
    mutable int32_t running = 0;
    int32_t timesstarted = 0;
    mutable int32_t lastused = 0;
    std::vector<int32_t> code;
    int32_t wordcount = 0;
    int32_t localcount = 0;
    int32_t argcount = 0;
    int32_t stringtable = 0;
    // 1 at the offset of every node the fast form may run in one host call
    // (see markpurenodes); sized like code.
    // 1: pure; 2: pure once every script it may call is cached and callable
    // (see callsok); 0: node by node.
    std::vector<uint8_t> pure;
    // The whole script may run in one host call when called: its body is
    // pure apart from calls and exit / exitreturn, and not too tall.
    bool callable = false;
    // Ids the pure calls of this script name.
    std::vector<int32_t> callees;
    // The fast form's decoded copy of every node it may run (built with the
    // marks): one entry per node, children as entry indices in kids, and
    // for each code offset its entry (-1 when none).
    std::vector<struct DecodedNode> nodes;
    std::vector<int32_t> kids;
    std::vector<int32_t> entryof;
    // The register forms built so far: per decoded entry, its index in
    // fastcodes (-1 not built yet, -2 cannot be built); bodycode the same for
    // the root run as a called body.
    mutable std::vector<int32_t> fastentry;
    mutable int32_t bodycode = -1;
    mutable const FastCode* bodyfast = nullptr;   // fastcodes[bodycode] once built
    mutable std::deque<FastCode> fastcodes;   // stays in place as it grows (calls nest)
    // callsok's answer, valid while okgen equals cachegeneration.
    mutable uint32_t okgen = 0;
    mutable bool okvalue = false;
};

namespace scriptstate {
constexpr int32_t none = 0, wait = 1, read = 2, ret = 3, next = 4, doarg = 5, done = 6;
}

struct ScriptInstance {
    int32_t slot = -1;
    int32_t heapbase = 0;
    int32_t state = 0;
    int32_t ptr = 0;
    int32_t ret = 0;
    int32_t kind = 0;
    int32_t value = 0;
    int32_t argc = 0;
    int32_t argn = 0;
    int32_t depth = 0;
    int32_t id = 0;
    int32_t waitarg = 0;
};

namespace nodekind {
constexpr int32_t noop = 0, number = 1, flow = 2, global = 3, local = 4, math = 5, command = 6,
                  call = 7;
}
namespace flowid {
constexpr int32_t doblock = 0, ret = 3, ifblock = 4, thenblock = 5, elseblock = 6, forloop = 7,
                  whileloop = 10, breakloop = 11, continueloop = 12, exitscript = 13,
                  exitreturn = 14, switchblock = 15;
}

// The values a node part-way through its arguments keeps on the stack above
// its saved frame: one for each argument evaluated, but for a switch its
// selector and match flag once past its selector (nothing before).
inline int32_t valuesheld(int32_t kind, int32_t value, int32_t argn)
{
    if (kind == nodekind::flow && value == flowid::switchblock) return argn > 0 ? 2 : 0;
    return argn > 0 ? argn : 0;
}

extern std::array<CachedScript, cacheslots> scriptcache;
extern int cachedcount, cachedwords;
extern int32_t usageclock;
extern std::array<ScriptInstance, maxinstances + 1> scriptinsts;
extern std::array<int32_t, heapcells> heap;
extern std::array<int32_t, maxcommandargs> commandargs;

int loadscriptcode(int id);
void evictscripts(int target);
// Changes whenever a script enters or leaves the cache.
extern uint32_t cachegeneration;
// The slot holding id, or -1; never loads.
int findcachedscript(int id);
// True when every script reachable through c's pure calls is cached and
// callable, so a pure subtree holding calls cannot load or evict anything.
bool callsok(const CachedScript& c);
// Checks a script's code once at load: every node reachable from the root
// lies inside the code, the tree has no cycle and no operator or command has
// more arguments than commandargs holds. Empty text when sound.
std::string checkscriptcode(const std::vector<int32_t>& code);

// Local heap cell access with the bounds check: outside the heap reads 0 and
// writes nothing.
inline int32_t readheap(int64_t cell)
{
    return (cell >= 0 && cell < heapcells) ? heap[static_cast<size_t>(cell)] : 0;
}
inline void writeheap(int64_t cell, int32_t v)
{
    if (cell >= 0 && cell < heapcells) heap[static_cast<size_t>(cell)] = v;
}

// The evaluation stack's bytes (evalstack.cpp). The interpreter pushes and
// pops in place while there is room and leaves growth and underflow to
// push32 / pop32.
struct EvalStack {
    std::vector<uint8_t> buf;
    size_t used = 0;
};
extern EvalStack evalstack;
inline void fastpush32(int32_t v)
{
    if (evalstack.used + 4 <= evalstack.buf.size()) {
        std::memcpy(evalstack.buf.data() + evalstack.used, &v, 4);
        evalstack.used += 4;
    } else {
        push32(v);
    }
}
inline int32_t fastpop32()
{
    if (evalstack.used < 4) return pop32();
    evalstack.used -= 4;
    int32_t v;
    std::memcpy(&v, evalstack.buf.data() + evalstack.used, 4);
    return v;
}

// 32-bit two's-complement arithmetic without undefined behaviour: util/arith.h.

// Operators (operators.cpp) and commands (commands.cpp) on commandargs.
void evaluateoperator(int32_t id);
void runcommand(int32_t id);
// Tests the top instance's wait; true when satisfied (waits.cpp).
bool testwait(ScriptInstance& s);
// Enter a wait for the top instance.
void enterwait(ScriptInstance& s);
// The argument count of the node being completed (commands that test argc).
extern int32_t currentargc;
// Number of nodes between close-request polls.
constexpr int closepollnodes = 1 << 16;
// Debug names of operators and flow constructs (shared with the compiler).
const char* operatorname(int32_t id);
const char* flowname(int32_t id);
// The 32-bit stack word k places below the top; false below the bottom.
bool peekstack32(int k, int32_t& out);
// Nodes the interpreter may still run before it stops every script; negative
// means no limit. Only the fuzzer and tests set it: the game has no budget.
extern int64_t scriptnodebudget;
// Counts nodes towards the next close-request poll and polls when due.
extern int closepollcount;
void pollclosenow();
inline void pollclose(int nodes)
{
    closepollcount += nodes;
    if (closepollcount >= closepollnodes) pollclosenow();
}

// The fast form. A pure subtree holds only numbers, variable reads,
// operators, plain flow (blocks, if, while, for, switch, return) and the
// commands that act at once: nothing in it can wait, start a script, unwind
// past it or look at the interpreter's stacks, so it may run in one host
// call with the same values, side effects and error messages as the state
// machine. Off (false) sends every node through the state machine.
extern bool scriptfastform;
// Within the fast form, pure subtrees run in their register form (compiled
// once) rather than by walking their decoded nodes; off only for tests that
// compare the two.
extern bool scriptregisterform;
// Marks the pure nodes of a loaded script (c.pure).
void markpurenodes(CachedScript& c);
// Runs the pure node at p for instance s and gives its value.
int32_t evalpure(const CachedScript& c, int32_t p, ScriptInstance& s);

// Command families register a handler; runcommand offers each id to the
// groups in order (lowest first) until one knows it. Order 0 is the group of
// commands that need the main loop's state; the families of NPCs (10),
// general (20), camera/mouse/general data (30) and hero statistics (40)
// follow.
// Whether a group handles an id depends on the id alone (runcommand
// remembers the group of each id).
// Argument i of the command being run, or deflt when the script left it out.
// The default is also stored, because a wait reads its argument back from
// the buffer.
int32_t commandarg(int i, int32_t deflt);

struct CommandGroup {
    using Fn = bool (*)(int32_t id);   // true when the id was handled
    CommandGroup(int order, Fn fn);
};
// Instance index for an NPC reference (-300..-1 instance, 0..35 definition), -1 none.
int npcinstanceof(int ref);
std::string tagname(int tag);
