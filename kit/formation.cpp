// vdkit: formations.json to the ".for" lump (formations, 40 words each) and
// the ".efs" lump (formation sets for random encounters, 25 words each).
#include "battlejson.h"

using nlohmann::json;
using namespace battlejson;

namespace {

// Eight slots of four words fill words 0 to 31: enemy, x, y and one left at 0. The settings of the
// whole formation follow in 32 to 35, and 36 to 39 stay 0.
std::vector<int32_t> encodeformation(const json& f, const std::string& where)
{
    onlykeys(f, where, {"enemies", "backdrop", "music", "backdropframes", "backdropspeed"});
    std::vector<int32_t> r(40, 0);
    const json& list = f.value("enemies", json::array());
    if (!list.is_array() || list.size() > 8) fail(where + "/enemies", "is a list of up to 8 slots");
    for (size_t s = 0; s < list.size(); ++s) {
        const std::string p = where + "/enemies/" + std::to_string(s);
        // Skipping leaves the slot's words at 0 without moving later ones: in [null, {"enemy": 3}]
        // the stored 4 lands in word 4.
        if (list[s].is_null()) continue;   // an empty slot
        onlykeys(list[s], p, {"enemy", "x", "y"});
        // The default -1 lies outside the allowed range, so a slot object must name its enemy; x
        // and y may be left out and become 0.
        r[4 * s] = number(list[s].value("enemy", json(-1)), p + "/enemy", 0, 32766) + 1;
        r[4 * s + 1] = number(list[s].value("x", json(0)), p + "/x");
        r[4 * s + 2] = number(list[s].value("y", json(0)), p + "/y");
    }
    r[32] = number(f.value("backdrop", json(0)), where + "/backdrop", 0);
    // Music: -1 leaves the map's song playing, 0 silence, n + 1 plays song n.
    if (f.contains("music")) {
        const json& m = f["music"];
        if (m.is_string() && m.get<std::string>() == "keep") r[33] = -1;
        else if (m.is_string() && m.get<std::string>() == "silence") r[33] = 0;
        else r[33] = number(m, where + "/music", 0, 32766) + 1;
    } else {
        // Zero would mean silence, so a formation without "music" needs the -1 written.
        r[33] = -1;
    }
    r[34] = number(f.value("backdropframes", json(0)), where + "/backdropframes", 0);
    r[35] = number(f.value("backdropspeed", json(0)), where + "/backdropspeed", 0);
    return r;
}

std::vector<int32_t> encodeset(const json& s, const std::string& where)
{
    onlykeys(s, where, {"frequency", "formations"});
    // Word 0 is the frequency, words 1 to 20 hold formation numbers plus one, and 21 to 24 stay 0.
    // The list [0, 7] stores 1 and 8, which keeps formation 0 distinct from an unused entry.
    std::vector<int32_t> r(25, 0);
    r[0] = number(s.value("frequency", json(0)), where + "/frequency", 0, 255);
    const json& list = s.value("formations", json::array());
    if (!list.is_array() || list.size() > 20) fail(where + "/formations", "is a list of up to 20 formation numbers");
    for (size_t k = 0; k < list.size(); ++k) r[1 + k] = number(list[k], where + "/formations", 0, 32766) + 1;
    return r;
}

void buildformations(BuildContext& ctx)
{
    json doc = readsource(ctx, "formations.json");
    // Without a document neither lump is added.
    if (doc.is_null()) return;
    try {
        auto [forlump, efslump] = encodeformations(doc);
        ctx.out.add(ctx.lump("for"), forlump);
        // Sets are optional: an empty result adds no ".efs" lump, while ".for" is added whenever
        // the source was read.
        if (!efslump.empty()) ctx.out.add(ctx.lump("efs"), efslump);
    } catch (const json::exception& e) {
        throw BuildError("formations.json: " + std::string(e.what()));
    }
}

BuildStep reg(64, "formations", buildformations);

}  // namespace

// The ".for" bytes come first in the pair and the ".efs" bytes second; buildformations unpacks
// them in that order. Record indexes in messages count from 0.
std::pair<Bytes, Bytes> encodeformations(const json& doc)
{
    onlykeys(doc, "formations.json", {"formations", "sets"});
    std::vector<std::vector<int32_t>> fs, sets;
    for (const json& f : doc.value("formations", json::array()))
        fs.push_back(encodeformation(f, "formations.json: formations/" + std::to_string(fs.size())));
    for (const json& s : doc.value("sets", json::array()))
        sets.push_back(encodeset(s, "formations.json: sets/" + std::to_string(sets.size())));
    if (sets.size() > 255) fail("formations.json: sets", "holds at most 255 sets");
    return {recordbytes(fs, 40), recordbytes(sets, 25)};
}
