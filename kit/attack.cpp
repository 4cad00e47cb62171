// vdkit: attacks.json to the ".dt6" lump (the first 40 words of each attack)
// and "attack.bin" (the rest, records of binsize id 0 bytes).
#include "battlejson.h"
#include "herorecord.h"
#include "item.h"
#include "recordwriter.h"

using nlohmann::json;
using namespace battlejson;

namespace {

// The values are bit numbers in the range 0 to 95. Bits 5 to 48 are missing here because bitnumber
// reaches them through its groups; bit 59 and bits 70 to 95 have no name and can be given only as
// plain numbers.
const std::vector<std::pair<const char*, int>> attackbits = {
    {"cure", 0}, {"divide", 1}, {"absorb", 2}, {"nomirror", 3}, {"steal", 4},
    {"exacthits", 49}, {"eraserewards", 50}, {"showonly", 51}, {"storetarget", 52}, {"forgettargets", 53},
    {"autotarget", 54}, {"appendname", 55}, {"nonumber", 56}, {"resetfirst", 57}, {"overmax", 58},
    {"aimatmp", 60}, {"novariation", 61}, {"allowzero", 62}, {"partyflees", 63}, {"mutedcannot", 64},
    {"failpoisoned", 65}, {"failregen", 66}, {"failstunned", 67}, {"failmuted", 68}, {"percentrelative", 69},
};
const std::vector<std::pair<const char*, int>> targetclasses = {
    {"foe", 0}, {"ally", 1}, {"self", 2}, {"anyone", 3}, {"allyordead", 4}, {"allyelse", 5},
    {"revenge", 6}, {"hurtby", 7}, {"previous", 8}, {"stored", 9}, {"deadally", 10},
};
const std::vector<std::pair<const char*, int>> targetsettings = {
    {"one", 0}, {"all", 1}, {"spread", 2}, {"random", 3}, {"first", 4},
};
const std::vector<std::pair<const char*, int>> damagestyles = {
    {"normal", 0}, {"weak", 1}, {"strong", 2}, {"nodefence", 3}, {"none", 4}, {"percentmax", 5}, {"percentcurrent", 6},
};
const std::vector<std::pair<const char*, int>> aimstyles = {
    {"normal", 0}, {"poor", 1}, {"bad", 2}, {"never misses", 3}, {"magic", 4},
};
// The gap from 6 to 17 belongs to the object form {"stat": ...}, which encodeattack stores as 6
// plus the stat number: stat 3 becomes 9.
const std::vector<std::pair<const char*, int>> basestats = {
    {"attack", 0}, {"magic", 1}, {"hp", 2}, {"lost hp", 3}, {"random", 4}, {"100", 5},
    {"last dealt", 18}, {"last taken", 19}, {"target last taken", 20},
};
// These start at 1 because 0 is what the word holds when an attack has no such rule.
const std::vector<std::pair<const char*, int>> whens = {{"use", 1}, {"hit", 2}, {"miss", 3}, {"kill", 4}};

int statnumber(const json& v, const std::string& where)
{
    if (v.is_string()) {
        // The twelve hero stat names give 0 to 11 and the status names follow from 12, so "mute"
        // is 12 + 3 = 15. A value that matches neither list goes on to the number check.
        for (int i = 0; i < 12; ++i)
            if (v.get<std::string>() == herostatkeys[i]) return i;
        static const char* status[6] = {"poison", "regen", "stun", "mute", "status16", "status17"};
        for (int i = 0; i < 6; ++i)
            if (v.get<std::string>() == status[i]) return 12 + i;
    }
    return number(v, where, 0, 17);
}

// Bits: names from the table, {"element": k}, {"typebonus": k}, {"failstrong": k},
// {"failtype": k}, {"noenemyslot": k}, {"noheroslot": k} or plain numbers 0-95.
int bitnumber(const json& v, const std::string& where)
{
    if (v.is_object()) {
        // Each pair is the group's first bit and the highest k allowed, so {5, 7} covers the eight
        // bits 5 to 12 and {"element": 2} is bit 7. If an object holds several of these keys, the
        // first in table order wins.
        static const std::pair<const char*, std::pair<int, int>> groups[] = {
            {"element", {5, 7}}, {"typebonus", {13, 7}}, {"failstrong", {21, 7}}, {"failtype", {29, 7}},
            {"noenemyslot", {37, 7}}, {"noheroslot", {45, 3}},
        };
        for (auto& [key, range] : groups)
            if (v.contains(key)) return range.first + number(v[key], where + "/" + key, 0, range.second);
        fail(where, "a bit group is element, typebonus, failstrong, failtype, noenemyslot or noheroslot");
    }
    if (v.is_number_integer()) return number(v, where, 0, 95);
    return choice(v, where, attackbits);
}

std::vector<int32_t> encodeattack(const json& a, const std::string& where, const std::map<std::string, int>& items)
{
    onlykeys(a, where, {"name", "picture", "palette", "framecycle", "targetclass", "targetsetting", "damagestyle",
                        "aimstyle", "basestat", "mpcost", "hpcost", "goldcost", "extradamage", "chain", "motion",
                        "pattern", "delay", "hits", "targetstat", "bits", "caption", "defencestat", "tagrules",
                        "description", "itemcosts", "sound"});
    // One record of 100 words, which encodeattacks later splits at word 40; the indexes below
    // count through both halves. Words not set stay 0, so a field whose default is something else
    // has to be written even when its key is absent.
    std::vector<int32_t> r(100, 0);
    const std::string name = a.value("name", std::string());
    if (name.size() > 10) fail(where + "/name", "is longer than 10 characters");
    setwidetext(r, 24, name, 1);
    r[0] = number(a.value("picture", json(0)), where + "/picture", 0);
    r[1] = number(a.value("palette", json(-1)), where + "/palette", -1);
    r[2] = number(a.value("framecycle", json(0)), where + "/framecycle", 0, 3);
    r[3] = choice(a.value("targetclass", json("foe")), where + "/targetclass", targetclasses);
    r[4] = choice(a.value("targetsetting", json("one")), where + "/targetsetting", targetsettings);
    r[5] = choice(a.value("damagestyle", json("normal")), where + "/damagestyle", damagestyles);
    r[6] = choice(a.value("aimstyle", json("normal")), where + "/aimstyle", aimstyles);
    if (a.contains("basestat")) {
        const json& b = a["basestat"];
        r[7] = b.is_object() && b.contains("stat") ? 6 + statnumber(b["stat"], where + "/basestat/stat")
                                                   : choice(b, where + "/basestat", basestats);
    }
    for (auto [key, at] : {std::pair{"mpcost", 8}, std::pair{"hpcost", 9}, std::pair{"goldcost", 10},
                           std::pair{"extradamage", 11}, std::pair{"motion", 14}, std::pair{"pattern", 15},
                           std::pair{"delay", 16}, std::pair{"hits", 17}}) {
        if (a.contains(key)) r[static_cast<size_t>(at)] = number(a[key], where + "/" + key);
    }
    // Without this an attack that names no hit count would keep the 0 of the empty record.
    if (!a.contains("hits")) r[17] = 1;
    // Stored one higher so that 0 can mean no sound while sound 0 is still usable. The limit of
    // 32766 keeps the sum at 32767, the largest signed 16-bit value.
    if (a.contains("sound")) r[99] = number(a["sound"], where + "/sound", 0, 32766) + 1;
    if (a.contains("chain")) {
        const json& c = a["chain"];
        onlykeys(c, where + "/chain", {"attack", "chance"});
        // The default of -1 lies below the allowed minimum, so a chain has to name its attack.
        // Like the sound it is stored plus 1, leaving 0 for an attack with no chain.
        r[12] = number(c.value("attack", json(-1)), where + "/chain/attack", 0, 32766) + 1;
        r[13] = number(c.value("chance", json(100)), where + "/chain/chance", 0, 100);
    }
    // Stored without an offset, so leaving the key out is the same as naming stat 0.
    if (a.contains("targetstat")) r[18] = statnumber(a["targetstat"], where + "/targetstat");
    for (const json& bit : a.value("bits", json::array())) {
        const int n = bitnumber(bit, where + "/bits");
        // The 96 bits lie in two places because the name starts at word 24: bits 0 to 63 count
        // from word 20, the rest from word 65. Bit 69 is therefore bit 5 counted from word 65.
        setbit(r, n < 64 ? 20 : 65, n < 64 ? n : n - 64);
    }
    if (a.contains("caption")) {
        const json& c = a["caption"];
        onlykeys(c, where + "/caption", {"text", "time", "delay"});
        const std::string text = c.value("text", std::string());
        // The text starts at word 37 and has to end before the delay in word 57. A long caption
        // crosses the split at word 40, so its parts end up in different lumps.
        if (text.size() > 38) fail(where + "/caption/text", "is longer than 38 characters");
        r[36] = number(c.value("time", json(0)), where + "/caption/time", -1);
        setpackedtext(r, 37, text);
        r[57] = number(c.value("delay", json(0)), where + "/caption/delay", 0);
    } else {
        // Tells an attack without a caption from one whose caption gives no time, which stores 0.
        r[36] = -1;
    }
    // Unlike targetstat this adds 1, so a missing key (0) differs from stat 0 (1).
    if (a.contains("defencestat")) r[58] = statnumber(a["defencestat"], where + "/defencestat") + 1;
    const json& rules = a.value("tagrules", json::array());
    if (!rules.is_array() || rules.size() > 2) fail(where + "/tagrules", "holds up to two rules");
    for (size_t k = 0; k < rules.size(); ++k) {
        const std::string p = where + "/tagrules/" + std::to_string(k);
        onlykeys(rules[k], p, {"tag", "when", "if"});
        // Each rule takes three words: rule 0 uses 59 to 61 and rule 1 uses 62 to 64. A third
        // would run into the bits at word 65, hence the limit of two.
        r[59 + 3 * k] = number(rules[k].value("tag", json(0)), p + "/tag");
        r[60 + 3 * k] = choice(rules[k].value("when", json("hit")), p + "/when", whens);
        r[61 + 3 * k] = number(rules[k].value("if", json(0)), p + "/if");
    }
    const std::string desc = a.value("description", std::string());
    if (desc.size() > 38) fail(where + "/description", "is longer than 38 characters");
    setpackedtext(r, 73, desc);
    const json& costs = a.value("itemcosts", json::array());
    if (!costs.is_array() || costs.size() > 3) fail(where + "/itemcosts", "holds up to three items");
    for (size_t k = 0; k < costs.size(); ++k) {
        const std::string p = where + "/itemcosts/" + std::to_string(k);
        onlykeys(costs[k], p, {"item", "count"});
        // Each cost takes two words from 93 on, so the second cost sits in 95 and 96, and three
        // costs end at 98, just below the sound in word 99. The item is stored plus 1, so 0 means
        // no cost.
        r[93 + 2 * k] = itemnumber(costs[k].value("item", json(0)), items, p + "/item") + 1;
        r[94 + 2 * k] = number(costs[k].value("count", json(1)), p + "/count");
    }
    r.resize(100);
    return r;
}

int attackextbytes(const BuildContext& ctx)
{
    // A build without a manifest (a step run on its own) has the current sizes.
    if (!ctx.manifest.is_object()) return currentbinsizes[0];
    const json& b = ctx.manifest.value("binsize", json::array());
    // Only the first entry of the list concerns attack.bin. A missing or empty list, or a first
    // entry that is not an integer, falls back to the current size.
    if (b.is_array() && !b.empty() && b[0].is_number_integer()) return b[0].get<int>();
    return currentbinsizes[0];
}

void buildattacks(BuildContext& ctx)
{
    json doc = readsource(ctx, "attacks.json");
    // A null document means there are no attacks to build: no lump is added and it is no error.
    if (doc.is_null()) return;
    try {
        auto [dt6, ext] = encodeattacks(doc, ctx.srcdir, attackextbytes(ctx));
        ctx.out.add(ctx.lump("dt6"), dt6);
        ctx.out.add("attack.bin", ext);
    } catch (const json::exception& e) {
        throw BuildError("attacks.json: " + std::string(e.what()));
    }
}

// The constructor of this static object runs at program start and hands buildattacks over as a
// build step; no code here calls the function directly.
BuildStep reg(63, "attacks", buildattacks);

}  // namespace

std::pair<Bytes, Bytes> encodeattacks(const json& doc, const std::filesystem::path& srcdir, int extbytes)
{
    if (!doc.contains("attacks") || !doc["attacks"].is_array()) fail("attacks.json", "needs an \"attacks\" list");
    const auto items = itemnames(srcdir);
    std::vector<std::vector<int32_t>> base, ext;
    // Words take two bytes each, so the full second half of 60 words needs 120 bytes.
    const int extwords = extbytes / 2;
    for (const json& a : doc["attacks"]) {
        // base has not grown yet, so its size is the index of this attack; after the next line the
        // same index is base.size() - 1, as the message below uses.
        auto r = encodeattack(a, "attacks.json: attacks/" + std::to_string(base.size()), items);
        base.emplace_back(r.begin(), r.begin() + 40);
        std::vector<int32_t> e(r.begin() + 40, r.end());
        // A smaller record may drop words only if they are 0. With extbytes 80, 40 words are kept
        // (40 to 79), so an attack with a sound in word 99 (k = 59) stops the build and does not
        // lose its sound silently.
        for (int k = extwords; k < static_cast<int>(e.size()); ++k)
            if (e[static_cast<size_t>(k)] != 0)
                fail("attacks.json: attacks/" + std::to_string(base.size() - 1),
                     "uses word " + std::to_string(40 + k) + ", past the attack records of binsize.bin");
        ext.push_back(std::move(e));
    }
    return {recordbytes(base, 40), recordbytes(ext, extwords)};
}
