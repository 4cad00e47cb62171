// The battle's keys in --dump-state: the heroes' battle data per party slot,
// the battle running now (null outside battle) and the last one's outcome.
#include "battle/battle.h"

#include "state/dumpstate.h"
#include "state/gamestate.h"

namespace {

// A fight ended by the timer is reported as a victory. A value without a case of its own reads as
// "running", so the function returns a name for whatever it is given.
const char* endname(BattleEnd e)
{
    switch (e) {
    case BattleEnd::victory: case BattleEnd::timer: return "victory";
    case BattleEnd::fled: return "fled";
    case BattleEnd::defeat: return "defeat";
    default: return "running";
    }
}

nlohmann::json items(const std::vector<FoundItem>& list)
{
    // Made as an explicit array because a default json value is null: a fight without finds then
    // dumps as [] and not as null.
    nlohmann::json out = nlohmann::json::array();
    for (const FoundItem& f : list) out.push_back({{"item", f.item}, {"count", f.count}});
    return out;
}

// Writes an entry for every fighter index, empty slots included, so that a position in the array
// is also the fighter number.
nlohmann::json battlejson(const Battle& b)
{
    nlohmann::json fs = nlohmann::json::array();
    for (int f = 0; f < fighters; ++f) {
        const size_t i = static_cast<size_t>(f);
        nlohmann::json st = nlohmann::json::array();
        // Two numbers in braces become a small array, so 30 of 50 is written as [30, 50], current
        // value first.
        for (int k = 0; k < bstat::count; ++k) st.push_back({b.stats.cur(f, k), b.stats.max(f, k)});
        fs.push_back({
            {"name", b.name[i]},
            {"side", isherosprite(f) ? "hero" : "enemy"},
            {"alive", b.stats.cur(f, bstat::hp) > 0},
            {"stats", st},
            {"gauge", b.readyMeter[i]},
            {"ready", b.ready[i]},
            {"delay", b.delay[i]},
            {"queued", b.queuedAttack[i]},
            {"statuses", {{"poison", statusinforce(b, f, bstat::poison)}, {"regen", statusinforce(b, f, bstat::regen)},
                          {"stun", statusinforce(b, f, bstat::stun)}, {"mute", statusinforce(b, f, bstat::mute)}}},
        });
    }
    return {{"fighters", fs}, {"formation", b.formationnumber}, {"round", b.round}};
}

void dumpbattle(nlohmann::json& j)
{
    j["heroexp"] = heroexp;
    j["levelmp"] = levelmp;
    j["equipment"] = equipment;
    j["spelllists"] = spelllists;
    j["battlemenus"] = battlemenus;
    j["herobits"] = herobits;
    // Both arms have to be json for the conditional to compile, and the explicit null keeps the
    // key present outside a fight.
    j["battle"] = activebattle ? battlejson(*activebattle) : nlohmann::json(nullptr);
    if (lastbattle.any)
        j["lastbattle"] = {{"formation", lastbattle.formation}, {"result", endname(lastbattle.end)},
                           {"gold", lastbattle.gold}, {"experience", lastbattle.exp},
                           {"experienceeach", lastbattle.expeach}, {"items", items(lastbattle.items)}};
    else
        j["lastbattle"] = nullptr;
}

// Constructing this object at program start hands over the section; nothing else here calls
// dumpbattle.
DumpSection reg("battle", dumpbattle);

} // namespace
