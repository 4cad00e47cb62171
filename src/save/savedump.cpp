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
    // Per shop with any stock known, its entries up to the last known one
    // (0 unknown, -1 unlimited, n + 1 for n left).
    nlohmann::json stock = nlohmann::json::object();
    for (int s = 0; s < shopcount; ++s) {
        const auto& shop = shopstock[static_cast<size_t>(s)];
        int last = shopstockentries - 1;
        while (last >= 0 && shop[static_cast<size_t>(last)] == 0) --last;
        if (last < 0) continue;
        stock[std::to_string(s)] = std::vector<int32_t>(shop.begin(), shop.begin() + last + 1);
    }
    j["shopstock"] = stock;
    j["notice"] = walk.noticecount > 0 ? walk.notice : "";
}

DumpSection reg("savedgame", dumpsaved);

} // namespace
