// The walkabout game state in --dump-state.
#include "core/mainloop.h"
#include "state/dumpstate.h"
#include "state/gamestate.h"

namespace {

// Gathers the party, walking trail, gold, set tags and timers into one JSON object, reading the
// global state without changing it.
void dumpgame(nlohmann::json& j)
{
    j["map"] = walk.currentmap;
    nlohmann::json trail = nlohmann::json::array();
    for (size_t i = 0; i < 16; ++i)
        trail.push_back({{"x", trailx[i]}, {"y", traily[i]}, {"z", trailz[i]}, {"dir", traildir[i]}});
    j["trail"] = trail;
    j["partyslots"] = partyslots;
    j["heronames"] = heronames;
    nlohmann::json stats = nlohmann::json::array();
    for (const HeroStats& h : herostats) stats.push_back({{"cur", h.cur}, {"max", h.max}});
    j["herostats"] = stats;
    nlohmann::json settags = nlohmann::json::array();
    // Only the numbers of set tags are listed, so with just tags 3 and 70 set the result is [3,
    // 70].
    for (int t = 0; t < 2048; ++t)
        if (readtag(t)) settags.push_back(t);
    j["tags"] = settags;
    j["gold"] = gold;
    nlohmann::json tm = nlohmann::json::array();
    for (const ScriptTimer& t : timers)
        tm.push_back({{"count", t.count}, {"speed", t.speed}, {"ticks", t.ticks},
                      {"trigger", t.trigger}, {"flags", t.flags}, {"textslot", t.textslot}});
    j["timers"] = tm;
}

// A static object, so the section is registered under its name before main uses it, with no call
// from elsewhere.
DumpSection reg("game", dumpgame);

} // namespace
