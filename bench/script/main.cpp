// The interpreter against Lua 5.4 on the same algorithms: each pair runs
// alternately, the median of the repetitions is compared, and both must give
// the same result. Last line: the geometric mean of our time / Lua's time.
// The last case calls commands: Lua calls C functions that do the same work
// on the same game state.
#include "qscompiler.h"
#include "script/scriptcore.h"
#include "state/gamestate.h"
#include "state/session.h"
#include "util/arith.h"

#include <lua.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {
// Both texts of a pair have to arrive at the same integer: runours reads global 0 once script 1
// has ended, runlua reads the chunk's return value, and main compares the two.
struct Workload {
    const char* name;
    const char* qs;    // script 1 leaves its result in global 0
    const char* lua;   // returns the result
};

// The results must also agree at the edges. In the count loop s stays below 1000003, so the
// largest intermediate value is 1000002 * 31 + 300000 = 31300062, which fits 32 bits. The sieve
// keeps its flags at i + 10, so they start at global 12 and leave the result in global 0 alone.
// The switch case uses math.fmod because s is -2 when i reaches 3: fmod keeps -2, where Lua's %
// would give 9971. The last case copies the C functions into locals, so its loop does no lookups
// by global name.
const Workload workloads[] = {
    {"count loop",
     "(global r 0) (script 1 w () (local i s) (for (i 1 300000) (setvar s (mod (+ (* s 31) i) 1000003))) (setvar r s))",
     "local s = 0 for i = 1, 300000 do s = (s * 31 + i) % 1000003 end return s"},
    {"fibonacci calls",
     "(global r 0) (script 1 w () (setvar r (fib 20)))"
     "(script 2 fib (n) (if (< n 2) (exitreturn n)) (exitreturn (+ (fib (- n 1)) (fib (- n 2)))))",
     "local function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end return fib(20)"},
    {"sieve on globals",
     "(global r 0) (script 1 w () (local k i j c)"
     "  (for (k 1 30) (setvar c 0)"
     "    (for (i 2 1000) (writeglobal (+ i 10) 1))"
     "    (for (i 2 1000) (if (readglobal (+ i 10)) (then (inc c) (for (j (* i i) 1000 i) (writeglobal (+ j 10) 0))))))"
     "  (setvar r c))",
     "local g = {} local c for k = 1, 30 do c = 0 for i = 2, 1000 do g[i + 10] = 1 end "
     "for i = 2, 1000 do if g[i + 10] ~= 0 then c = c + 1 for j = i * i, 1000, i do g[j + 10] = 0 end end end end return c"},
    {"switch dispatch",
     "(global r 0) (script 1 w () (local i s)"
     "  (for (i 1 100000) (switch (mod i 6)"
     "    (case (0) (inc s 3)) (case (1) (dec s 1)) (case (2) (setvar s (* s 2)))"
     "    (case (3) (setvar s (mod s 9973))) (case (4 5) (inc s i))))"
     "  (setvar r s))",
     "local s = 0 for i = 1, 100000 do local m = i % 6 "
     "if m == 0 then s = s + 3 elseif m == 1 then s = s - 1 elseif m == 2 then s = s * 2 "
     "elseif m == 3 then s = math.fmod(s, 9973) else s = s + i end end return s"},
    {"string and tag commands",
     "(global r 0) (script 1 w () (local i c)"
     "  (for (i 1 20000) (settag 100 (mod i 3)) (if (checktag 100) (inc c))"
     "    (clearstring 0) (appendnumber 0 i) (appendascii 0 33) (inc c (stringlength 0)))"
     "  (setvar r c))",
     "local settag, checktag, clearstring, appendnumber, appendascii, stringlength ="
     "  settag, checktag, clearstring, appendnumber, appendascii, stringlength "
     "local c = 0 for i = 1, 20000 do settag(100, i % 3) if checktag(100) ~= 0 then c = c + 1 end "
     "clearstring(0) appendnumber(0, i) appendascii(0, 33) c = c + stringlength(0) end return c"},
};

// The commands' work for Lua: the same checks on the same tags and strings.
ScriptString* slot(lua_State* L, int arg)
{
    // The range is tested on the full Lua integer before the cast, so a negative or huge number
    // gives nullptr and does not wrap to a valid index. Callers must handle that nullptr.
    lua_Integer n = luaL_checkinteger(L, arg);
    return n >= 0 && n < static_cast<lua_Integer>(scripttexts.size()) ? &scripttexts[static_cast<size_t>(n)] : nullptr;
}
int luasettag(lua_State* L)
{
    lua_Integer t = luaL_checkinteger(L, 1), v = luaL_checkinteger(L, 2);
    // Tags below 2 are left unwritten and skip the refresh. For the others the hook runs on each
    // write, even if the value is unchanged, and it may be unset.
    if (t >= 2) {
        settag(static_cast<int>(t), v != 0);
        if (scripthooks.refreshnpcvisibility) scripthooks.refreshnpcvisibility();
    }
    return 0;
}
int luachecktag(lua_State* L)
{
    // The answer is pushed as 1 or 0, not as a boolean. Lua counts 0 as true, so the Lua text has
    // to compare it with ~= 0.
    lua_pushinteger(L, readtag(static_cast<int>(luaL_checkinteger(L, 1))) ? 1 : 0);
    return 1;
}
int luaclearstring(lua_State* L)
{
    if (ScriptString* s = slot(L, 1)) s->text.clear();
    return 0;
}
// Shared end of both append functions; the return value is the number of Lua results. Without a
// string there are none, otherwise the new length is pushed. Text past 255 bytes is cut, not
// refused: 250 bytes plus 10 more leaves 255.
int luaappend(lua_State* L, ScriptString* s, const std::string& more)
{
    if (!s) return 0;
    s->text += more;
    if (s->text.size() > 255) s->text.resize(255);
    lua_pushinteger(L, static_cast<lua_Integer>(s->text.size()));
    return 1;
}
int luaappendnumber(lua_State* L)
{
    // The number is narrowed to 32 bits before it is printed, so 4294967301 appends "5".
    return luaappend(L, slot(L, 1), std::to_string(static_cast<int32_t>(luaL_checkinteger(L, 2))));
}
int luaappendascii(lua_State* L)
{
    // A code outside 0 to 255 appends nothing but still returns the length. Building the string
    // from a count and a character lets code 0 count as one byte.
    lua_Integer c = luaL_checkinteger(L, 2);
    return luaappend(L, slot(L, 1), c >= 0 && c <= 255 ? std::string(1, static_cast<char>(c)) : std::string());
}
int luastringlength(lua_State* L)
{
    ScriptString* s = slot(L, 1);
    lua_pushinteger(L, s ? static_cast<lua_Integer>(s->text.size()) : 0);
    return 1;
}

// The steady clock is not moved by changes to the system time; only the difference of two readings
// means anything.
double seconds() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

// Engine, stacks and globals are reset before the clock starts, so each repetition begins from the
// same state and the reset is not timed. The timed part is startscript plus steps until topscript
// falls below 0.
int32_t runours(const Workload& w, double& t)
{
    clearscriptengine();
    setupscriptstacks();
    globals.fill(0);
    double t0 = seconds();
    startscript(1, 0, false, "bench", 0);
    while (topscript >= 0) interpreterstep();
    t = seconds() - t0;
    return globals[0];
}

int64_t runlua(lua_State* L, const Workload& w, double& t)
{
    double t0 = seconds();
    // luaL_dostring compiles the text as well as running it, so Lua's time includes compilation on
    // each repetition.
    if (luaL_dostring(L, w.lua) != LUA_OK) {
        std::fprintf(stderr, "lua: %s\n", lua_tostring(L, -1));
        return -1;
    }
    t = seconds() - t0;
    int64_t r = static_cast<int64_t>(lua_tointeger(L, -1));
    // The result is popped so that the stack of the one Lua state, shared by all repetitions and
    // workloads, stays level.
    lua_pop(L, 1);
    return r;
}

// Takes a copy, so sorting leaves the caller's list in order. With 15 times the index is 7, the
// true middle; the list must not be empty.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
}

int main()
{
    // The process id in the name keeps two benchmarks running at once out of each other's script
    // files.
    auto dir = std::filesystem::temp_directory_path() / ("vdbenchscript-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    session.workingdir = dir.string();
    allocatestate();
    setscripterrorhook([](const std::string& m) { std::fprintf(stderr, "script error: %s\n", m.c_str()); return 0; });
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    lua_register(L, "settag", luasettag);
    lua_register(L, "checktag", luachecktag);
    lua_register(L, "clearstring", luaclearstring);
    lua_register(L, "appendnumber", luaappendnumber);
    lua_register(L, "appendascii", luaappendascii);
    lua_register(L, "stringlength", luastringlength);
    // Logarithms are summed because ratios average properly that way: 2.0 and 0.5 cancel to a mean
    // of 1.0, where a plain average would say 1.25.
    double logsum = 0;
    int status = 0;
    for (const auto& w : workloads) {
        QsProgram p = compileqs(w.qs, w.name);
        for (auto& s : p.scripts) {
            Bytes f = s.file();
            // The stream is a temporary, so it is closed at the end of this statement and the file
            // is complete before the script is started.
            std::ofstream(dir / (std::to_string(s.id) + ".qdz"), std::ios::binary)
                .write(reinterpret_cast<const char*>(f.data()), static_cast<std::streamsize>(f.size()));
        }
        std::vector<double> ours, theirs;
        int32_t a = 0;
        int64_t b = 0;
        for (int rep = 0; rep < 15; ++rep) {
            double t1 = 0, t2 = 0;
            a = runours(w, t1);
            b = runlua(L, w, t2);
            ours.push_back(t1);
            theirs.push_back(t2);
        }
        // The values of the last repetition are compared. b is 64 bits wide, so a Lua result that
        // outgrew 32 bits shows up as a difference. A mismatch sets the exit status, but the
        // remaining workloads still run.
        if (a != b) {
            std::printf("%-24s results differ: %d vs %lld\n", w.name, a, static_cast<long long>(b));
            status = 1;
        }
        double ratio = median(ours) / median(theirs);
        logsum += std::log(ratio);
        std::printf("%-24s ours %8.2f ms  lua %8.2f ms  ratio %.2f\n", w.name, median(ours) * 1e3, median(theirs) * 1e3, ratio);
    }
    lua_close(L);
    clearscriptengine();
    std::filesystem::remove_all(dir);
    std::printf("geometric mean ratio (ours / Lua 5.4): %.2f\n", std::exp(logsum / std::size(workloads)));
    return status;
}
