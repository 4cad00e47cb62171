// What the two halves of the fast form share: the dense operation codes of
// decoded nodes (fasteval.cpp decodes them and walks the tree; fastcode.cpp
// compiles them into the register form and runs it) and the calls between
// them.
#pragma once

#include "script/scriptcore.h"

// Dense operation codes of decoded nodes. The two-argument operators the
// fast form does itself sit at their operator id plus one.
namespace op {
constexpr uint8_t num = 0, glob = 1, loc = 2;
constexpr uint8_t mod = 3, div = 4, mul = 5, sub = 6, add = 7, bxor = 8, bor = 9, band = 10, eq = 11,
                  ne = 12, lt = 13, gt = 14, le = 15, ge = 16, set = 17, inc = 18, dec = 19;
constexpr uint8_t math = 20, command = 21, call = 22, ifblock = 23, whileloop = 24, forloop = 25,
                  switchblock = 26, ret = 27, exitscript = 28, exitreturn = 29, block = 30,
                  readglobal = 31, writeglobal = 32;
}


// Runs the register form of entry e (a called body when body is true) for
// instance s into out; false when it cannot run there (the subtree has no
// register form, its frame does not fit, or its locals lie past the heap),
// and then the tree walker runs it instead.
bool runfastcode(const CachedScript& c, int32_t e, bool body, ScriptInstance& s, int32_t& out);
// A call of a cached callable script with its evaluated arguments, exactly
// as the state machine makes it: start, arguments, the body, the end.
int32_t callfast(int32_t id, const int32_t* args, int32_t n);
// The tree walker's run of a called body (when it has no register form).
void walkbody(const CachedScript& c, ScriptInstance& callee);
