// The parts of a saved game that the other sections of --dump-state do not
// show, so that a dump before saving and one after loading can be compared.
#include "state/dumpstate.h"
#include "state/gamestate.h"
#include "world/walkabout.h"

namespace {

void dumpsaved(nlohmann::json& j)
{
    j["camera"] = {{"x", camerax}, {"y", cameray}};
    j["vehiclestate"] = vehiclestate;
    j["heroexp"] = heroexp;
    j["equipment"] = equipment;
    j["herobits"] = herobits;
    j["levelmp"] = levelmp;
    j["battlemenus"] = battlemenus;
    j["lockedslots"] = lockedslots;
    nlohmann::json stock = nlohmann::json::object();
    for (int s = 0; s < shopcount; ++s)
        for (int e = 0; e < shopstockentries; ++e)
            if (int32_t v = shopstock[static_cast<size_t>(s)][static_cast<size_t>(e)]; v != 0)
                stock[std::to_string(s) + "." + std::to_string(e)] = v;
    j["shopstock"] = stock;
    j["notice"] = walk.noticecount > 0 ? walk.notice : "";
}

DumpSection reg("savedgame", dumpsaved);

} // namespace
