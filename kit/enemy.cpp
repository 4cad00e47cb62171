// vdkit: enemies.json to the ".dt1" lump (160 words an enemy).
#include "battlejson.h"
#include "herorecord.h"
#include "item.h"

using nlohmann::json;
using namespace battlejson;

namespace {

// The highest word set by index below is 106, the last attack of the "alone" list (92 + 5 * 2 +
// 4); words after it stay 0.
constexpr int enemywords = 160;

// These are bit numbers in the same 0-79 range that "bits" accepts, so the flag "boss" and the raw
// bit 56 set the same bit.
const std::vector<std::pair<const char*, int>> enemyflags = {
    {"turnused", 55}, {"boss", 56}, {"noflee", 57}, {"withboss", 58}, {"runsaway", 59},
    {"ignored", 60},  {"untargetable", 61}, {"harmedbycures", 54},
};

// Builds one record from zeros, so a word whose key is absent stays 0 unless a default is written
// for it. The where text is the path put into messages. The code after a failed check relies on
// fail not returning.
std::vector<int32_t> encodeenemy(const json& e, const std::string& where, const std::map<std::string, int>& items)
{
    onlykeys(e, where, {"name", "picture", "palette", "size", "gold", "experience", "drop", "raredrop", "steal",
                        "stats", "weak", "strong", "absorb", "types", "flags", "bits", "spawn", "attacks"});
    std::vector<int32_t> r(enemywords, 0);
    const std::string name = e.value("name", std::string());
    // Word 0 holds the length and words 1 to 16 the characters; a 17th would land in word 17,
    // which belongs to "steal". "Imp" gives 3, 73, 109, 112. The size counts bytes, so a non-ASCII
    // UTF-8 letter takes more than one.
    if (name.size() > 16) fail(where + "/name", "is longer than 16 characters");
    r[0] = static_cast<int32_t>(name.size());
    for (size_t i = 0; i < name.size(); ++i) r[1 + i] = static_cast<uint8_t>(name[i]);
    r[53] = e.contains("picture") ? number(e["picture"], where + "/picture", 0) : 0;
    // A missing palette is stored as -1, not 0, because 0 is itself a palette number that can be
    // given.
    r[54] = e.contains("palette") ? number(e["palette"], where + "/palette", -1) : -1;
    r[55] = e.contains("size") ? choice(e["size"], where + "/size", {{"small", 0}, {"medium", 1}, {"large", 2}}) : 0;
    r[56] = e.contains("gold") ? number(e["gold"], where + "/gold") : 0;
    r[57] = e.contains("experience") ? number(e["experience"], where + "/experience") : 0;
    // Each entry fills two words, item then chance: "drop" 58 and 59, "raredrop" 60 and 61. An
    // entry without a chance gets 100.
    for (auto [key, at] : {std::pair{"drop", 58}, std::pair{"raredrop", 60}}) {
        if (!e.contains(key)) continue;
        const std::string p = where + "/" + key;
        onlykeys(e[key], p, {"item", "chance"});
        r[static_cast<size_t>(at)] = itemnumber(e[key].value("item", json(0)), items, p + "/item");
        r[static_cast<size_t>(at + 1)] = number(e[key].value("chance", json(100)), p + "/chance", 0, 100);
    }
    if (e.contains("steal")) {
        const json& s = e["steal"];
        const std::string p = where + "/steal";
        onlykeys(s, p, {"times", "item", "chance", "rareitem", "rarechance"});
        r[17] = choice(s.value("times", json("once")), p + "/times", {{"never", -1}, {"once", 0}, {"always", 1}});
        if (s.contains("item")) r[18] = itemnumber(s["item"], items, p + "/item");
        r[19] = number(s.value("chance", json(0)), p + "/chance", 0, 100);
        if (s.contains("rareitem")) r[20] = itemnumber(s["rareitem"], items, p + "/rareitem");
        r[21] = number(s.value("rarechance", json(0)), p + "/rarechance", 0, 100);
    } else {
        // The zero already in the record would mean "once", so an enemy without "steal" needs
        // "never" written out.
        r[17] = -1;
    }
    if (e.contains("stats")) {
        for (auto& [k, v] : e["stats"].items()) {
            int s = -1;
            // The position in herostatkeys picks the word: the first key goes to 62, the twelfth
            // to 73, just below the bits at 74. The order of that table is therefore part of the
            // lump format.
            for (int i = 0; i < 12; ++i)
                if (k == herostatkeys[i]) s = i;
            if (s < 0) fail(where + "/stats", "unknown statistic " + k);
            r[static_cast<size_t>(62 + s)] = number(v, where + "/stats/" + k);
        }
    }
    // Element and type bits: weak 0-7, strong 8-15, absorb 16-23, types 24-31.
    for (auto [key, first] : {std::pair{"weak", 0}, std::pair{"strong", 8}, std::pair{"absorb", 16}, std::pair{"types", 24}}) {
        // Entries count from 0 within their own group: "strong" 3 becomes bit 8 + 3 = 11.
        for (const json& k : e.value(key, json::array())) setbit(r, 74, first + number(k, where + "/" + key, 0, 7));
    }
    for (const json& f : e.value("flags", json::array())) setbit(r, 74, choice(f, where + "/flags", enemyflags));
    // Raw numbers reach the whole range, including bits that the groups and named flags above also
    // use.
    for (const json& bit : e.value("bits", json::array())) setbit(r, 74, number(bit, where + "/bits", 0, 79));
    if (e.contains("spawn")) {
        const json& s = e["spawn"];
        const std::string p = where + "/spawn";
        onlykeys(s, p, {"ondeath", "onnonelementaldeath", "alone", "onhit", "onelement", "count"});
        for (auto [key, at] : {std::pair{"ondeath", 79}, std::pair{"onnonelementaldeath", 80}, std::pair{"alone", 81},
                               std::pair{"onhit", 82}}) {
            // Enemy numbers are stored plus one so that 0 can mean none: enemy 0 becomes 1.
            if (s.contains(key)) r[static_cast<size_t>(at)] = number(s[key], p + "/" + key, 0) + 1;
        }
        const json& el = s.value("onelement", json::array());
        if (!el.is_array() || el.size() > 8) fail(p + "/onelement", "is a list of up to 8 enemy numbers (null for none)");
        // The list position picks the word, so null holds a place: [null, 4] leaves word 83 at 0
        // and puts 5 into word 84. Eight entries end at word 90, right before the count.
        for (size_t k = 0; k < el.size(); ++k)
            if (!el[k].is_null()) r[83 + k] = number(el[k], p + "/onelement", 0) + 1;
        // The default of 1 applies only inside a "spawn" object; without one the word stays 0.
        r[91] = number(s.value("count", json(1)), p + "/count", 0, 8);
    }
    if (e.contains("attacks")) {
        const json& a = e["attacks"];
        onlykeys(a, where + "/attacks", {"normal", "desperation", "alone"});
        // Picks the block of five words: "normal" 92-96, "desperation" 97-101, "alone" 102-106. It
        // advances for a missing key too, so the later blocks keep their places.
        int list = 0;
        for (const char* key : {"normal", "desperation", "alone"}) {
            const json& l = a.value(key, json::array());
            if (!l.is_array() || l.size() > 5) fail(where + "/attacks/" + key, "is a list of up to 5 attack numbers");
            // Attack n is stored as n + 1, which leaves 0 for an unused slot; the limit 32766
            // keeps the result within a signed 16-bit word.
            for (size_t k = 0; k < l.size(); ++k)
                r[static_cast<size_t>(92 + 5 * list) + k] = number(l[k], where + "/attacks/" + key, 0, 32766) + 1;
            ++list;
        }
    }
    return r;
}

void buildenemies(BuildContext& ctx)
{
    json doc = readsource(ctx, "enemies.json");
    // A null document ends the step without adding a lump.
    if (doc.is_null()) return;
    try {
        ctx.out.add(ctx.lump("dt1"), encodeenemies(doc, ctx.srcdir));
    } catch (const json::exception& e) {
        // Values of the wrong JSON type throw from the json library; they are rethrown as
        // BuildError, the type steps report problems with.
        throw BuildError("enemies.json: " + std::string(e.what()));
    }
}

BuildStep reg(62, "enemies", buildenemies);

}  // namespace

// Needs no BuildContext, only the parsed document and the directory that itemnames reads from.
Bytes encodeenemies(const json& doc, const std::filesystem::path& srcdir)
{
    if (!doc.contains("enemies") || !doc["enemies"].is_array()) fail("enemies.json", "needs an \"enemies\" list");
    const auto items = itemnames(srcdir);
    std::vector<std::vector<int32_t>> recs;
    // recs.size() is read before the new record is added, so it is the zero-based index of this
    // enemy in messages.
    for (const json& e : doc["enemies"]) recs.push_back(encodeenemy(e, "enemies.json: enemies/" + std::to_string(recs.size()), items));
    return recordbytes(recs, enemywords);
}
