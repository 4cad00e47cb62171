// --dump-state: the global variables and the running scripts, top first.
#include "script/scriptcore.h"

#include "state/dumpstate.h"
#include "state/gamestate.h"

namespace {
void dumpglobals(nlohmann::json& j)
{
    j["globals"] = std::vector<int32_t>(globals.begin(), globals.end());
}

// The table follows the numbering of the scriptstate constants and must change with them.
// Suspended scripts carry a negated state, so -2 also gives "read"; a value outside the table
// gives "?".
const char* statename(int32_t st)
{
    static const char* names[] = {"none", "wait", "read", "return", "next", "doarg", "done"};
    if (st < 0) st = wrapneg(st);
    return (st >= 0 && st <= 6) ? names[st] : "?";
}

void dumpscripts(nlohmann::json& j)
{
    nlohmann::json list = nlohmann::json::array();
    for (int i = topscript; i >= 0; --i) {
        const ScriptInstance& s = scriptinsts[static_cast<size_t>(i)];
        // The raw state keeps its sign here, while statename drops it and suspended reports it.
        list.push_back({{"index", i}, {"id", s.id}, {"state", s.state}, {"statename", statename(s.state)},
                        {"suspended", s.state < 0}, {"ret", s.ret}, {"waitkind", s.state == scriptstate::wait ? s.value : 0}});
    }
    j["scripts"] = list;
}

// These objects hand their functions to DumpSection during static initialisation, so nothing here
// calls them directly.
DumpSection regglobals("globals", dumpglobals);
DumpSection regscripts("scripts", dumpscripts);
}
