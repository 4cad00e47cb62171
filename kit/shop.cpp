// vdkit: shops.json to the ".sho" and ".stf" lumps.
//
//   {"shops": [{"name": "Ashford Goods", "services": ["buy", "sell", "inn", "save"],
//               "innprice": 25, "innscript": 0,
//               "stock": [{"name": "Herb", "item": "Herb", "price": 10, "stock": 3,
//                          "tradein": [{"item": "Pearl", "count": 1}],
//                          "buytag": 0, "boughttag": 0, "selltag": 0, "soldtag": 0,
//                          "salerule": "none", "saleprice": 6,   (default half the value)
//                          "exchange": {"item": "Herb", "count": 1}},
//                         {"name": "Bram", "hero": "Bram", "price": 100}]}]}
#include "shop.h"

#include "buildsteps.h"
#include "item.h"

#include <algorithm>
#include <cctype>
#include <fstream>

namespace {

// Stores value as a 16-bit word, low byte first, at a word index counted from byte at. 300 becomes
// 44, 1 and -1 becomes 255, 255; higher bits are dropped. A word that would pass the end of b is
// skipped without an error.
void put(Bytes& b, size_t at, int word, int value)
{
    const size_t i = at + 2 * static_cast<size_t>(word);
    if (i + 1 >= b.size()) return;   // a smaller stored entry keeps the words that fit
    b[i] = static_cast<uint8_t>(value & 255);
    b[i + 1] = static_cast<uint8_t>((value >> 8) & 255);
}

// Word 0 holds the length and each byte of the name takes a whole word after it. The limit keeps
// the name out of the next field: 15 bytes fill words 1 to 15 of a shop, whose word 16 is the
// stock count.
void putname(Bytes& b, size_t at, const std::string& name, size_t maxlen, const std::string& where)
{
    if (name.size() > maxlen) throw BuildError(where + ": name \"" + name + "\" is longer than " + std::to_string(maxlen));
    put(b, at, 0, static_cast<int>(name.size()));
    for (size_t j = 0; j < name.size(); ++j) put(b, at, 1 + static_cast<int>(j), static_cast<uint8_t>(name[j]));
}

// An integer is returned as it stands, with no check against the table. A name is put in lower
// case before the lookup, so the keys of names must be lower case, as heronames makes them.
int number(const nlohmann::json& v, const std::map<std::string, int>& names, const std::string& what, const std::string& where)
{
    if (v.is_number_integer()) return v.get<int>();
    if (v.is_string()) {
        std::string k = v.get<std::string>();
        std::transform(k.begin(), k.end(), k.begin(), [](unsigned char c) { return std::tolower(c); });
        auto f = names.find(k);
        if (f != names.end()) return f->second;
        throw BuildError(where + ": no " + what + " named \"" + v.get<std::string>() + "\"");
    }
    throw BuildError(where + ": " + what + " is a number or a name");
}

// A missing key gives 0. A string in its place throws a json exception, which buildshops reports
// as a BuildError.
int tagvalue(const nlohmann::json& e, const char* key)
{
    return e.contains(key) ? e[key].get<int>() : 0;
}

// The position in this list is the bit number in the stored word, so reordering the names changes
// the meaning of the lumps. "buy", "sell", "inn" and "save" give 1 + 2 + 8 + 32 = 43.
const char* const servicenames[8] = {"buy", "sell", "hire", "inn", "equip", "save", "map", "team"};
// The position is the number stored in word 26 of a stock entry, so the order matters here too.
const char* const salerules[4] = {"none", "unlimited", "restock", "refuse"};

} // namespace

ShopLumps encodeshops(const nlohmann::json& doc, int entrybytes, const std::map<std::string, int>& items,
                      const std::map<std::string, int>& heroes, const std::vector<int>& itemvalues)
{
    if (!doc.contains("shops") || !doc["shops"].is_array()) throw BuildError("shops.json: needs a \"shops\" list");
    if (doc["shops"].size() > 100) throw BuildError("shops.json: at most 100 shops");
    // Must come before the entry buffer is sized: a negative value would turn into a huge size_t
    // there.
    if (entrybytes < 2) throw BuildError("shops.json: stock entries of " + std::to_string(entrybytes) + " bytes hold nothing");
    ShopLumps out;
    int n = 0;
    for (const auto& s : doc["shops"]) {
        const std::string where = "shops.json: shop " + std::to_string(n);
        // 40 bytes are 20 words: the name in 0 to 15, then the four fields at 16 to 19.
        Bytes rec(40, 0);
        putname(rec, 0, s.value("name", std::string()), 15, where);
        int bits = 0;
        for (const auto& v : s.value("services", nlohmann::json::array())) {
            const std::string name = v.get<std::string>();
            int k = -1;
            for (int i = 0; i < 8; ++i)
                if (name == servicenames[i]) k = i;
            if (k < 0) throw BuildError(where + ": unknown service \"" + name + "\"");
            bits |= 1 << k;
        }
        const auto stock = s.value("stock", nlohmann::json::array());
        if (stock.size() > 50) throw BuildError(where + ": at most 50 stock entries");
        // Holds the index of the last entry, not the count: three entries give 2, while both one
        // entry and none give 0.
        put(rec, 0, 16, std::max(static_cast<int>(stock.size()) - 1, 0));
        put(rec, 0, 17, bits);
        put(rec, 0, 18, s.value("innprice", 0));
        put(rec, 0, 19, s.value("innscript", 0));
        out.sho.insert(out.sho.end(), rec.begin(), rec.end());

        // Each shop gets room for 50 entries however few it uses, so an entry's place follows from
        // its numbers alone. With 84-byte entries, entry 2 of shop 1 starts at (50 + 2) * 84 =
        // 4368.
        Bytes entries(static_cast<size_t>(50 * entrybytes), 0);
        int i = 0;
        for (const auto& e : stock) {
            const std::string w = where + " stock " + std::to_string(i);
            const size_t at = static_cast<size_t>(i * entrybytes);
            putname(entries, at, e.value("name", std::string()), 16, w);
            int saleprice = 0;
            // "hero" is tested first, so an entry with both keys is a hero. Word 17 is 1 for a
            // hero and is not written for an item; word 18 holds the number of either.
            if (e.contains("hero")) {
                put(entries, at, 17, 1);
                put(entries, at, 18, number(e["hero"], heroes, "hero", w));
            } else if (e.contains("item")) {
                const int item = number(e["item"], items, "item", w);
                put(entries, at, 18, item);
                // Integer division rounds down, so a value of 13 gives 6. The range test is needed
                // because an item given as a number may lie outside itemvalues, which may also be
                // empty; the default then stays 0.
                if (item >= 0 && item < static_cast<int>(itemvalues.size())) saleprice = itemvalues[static_cast<size_t>(item)] / 2;
            } else {
                throw BuildError(w + ": needs an \"item\" or a \"hero\"");
            }
            // Without a "stock" key the word is -1, stored as 65535, which keeps it apart from an
            // explicit 0.
            put(entries, at, 19, e.value("stock", -1));
            put(entries, at, 20, tagvalue(e, "buytag"));
            put(entries, at, 21, tagvalue(e, "selltag"));
            put(entries, at, 22, tagvalue(e, "boughttag"));
            put(entries, at, 23, tagvalue(e, "soldtag"));
            put(entries, at, 24, e.value("price", 0));
            const auto trades = e.value("tradein", nlohmann::json::array());
            if (trades.size() > 4) throw BuildError(w + ": at most four trade-in items");
            // Item word and count word of each trade-in. The first count sits at 30, away from its
            // item at 25, because words 26 to 29 hold the sale rule, sale price and exchange.
            static constexpr int at4[4][2] = {{25, 30}, {31, 32}, {33, 34}, {35, 36}};
            for (size_t t = 0; t < trades.size(); ++t) {
                const int count = trades[t].value("count", 1);
                if (count < 1) throw BuildError(w + ": a trade-in count is at least 1");
                // Items are stored plus one, so item 0 becomes 1 and an unused pair keeps its 0.
                // The count is stored minus one, so a count of 1 becomes 0.
                put(entries, at, at4[t][0], number(trades[t]["item"], items, "item", w) + 1);
                put(entries, at, at4[t][1], count - 1);
            }
            const std::string rule = e.value("salerule", std::string("none"));
            int r = -1;
            for (int k = 0; k < 4; ++k)
                if (rule == salerules[k]) r = k;
            if (r < 0) throw BuildError(w + ": unknown sale rule \"" + rule + "\"");
            put(entries, at, 26, r);
            put(entries, at, 27, e.value("saleprice", saleprice));
            if (e.contains("exchange")) {
                const auto& x = e["exchange"];
                const int count = x.value("count", 1);
                if (count < 1) throw BuildError(w + ": an exchange count is at least 1");
                // Uses the same shifts as the trade-ins: item 4 with count 3 is stored as 5 and 2.
                put(entries, at, 28, number(x["item"], items, "item", w) + 1);
                put(entries, at, 29, count - 1);
            }
            ++i;
        }
        out.stf.insert(out.stf.end(), entries.begin(), entries.end());
        ++n;
    }
    return out;
}

namespace {

// Maps lower-case names to positions in heroes.json. A missing or malformed file gives an empty
// table: heroes given by number still work, and a name is reported by number(). If two heroes
// share a name, the later one wins.
std::map<std::string, int> heronames(const std::filesystem::path& srcdir)
{
    std::map<std::string, int> names;
    std::ifstream f(srcdir / "heroes.json");
    if (!f) return names;
    nlohmann::json doc = nlohmann::json::parse(f, nullptr, false);
    if (!doc.is_object() || !doc.contains("heroes") || !doc["heroes"].is_array()) return names;
    int n = 0;
    for (const auto& h : doc["heroes"]) {
        if (h.is_object() && h.contains("name") && h["name"].is_string()) {
            std::string k = h["name"].get<std::string>();
            std::transform(k.begin(), k.end(), k.begin(), [](unsigned char c) { return std::tolower(c); });
            names[k] = n;
        }
        // Counts entries without a usable name too, so the numbers keep matching the positions in
        // the list.
        ++n;
    }
    return names;
}

std::vector<int> itemvalues(const std::filesystem::path& srcdir)
{
    std::vector<int> values;
    std::ifstream f(srcdir / "items.json");
    if (!f) return values;
    nlohmann::json doc = nlohmann::json::parse(f, nullptr, false);
    if (!doc.is_object() || !doc.contains("items") || !doc["items"].is_array()) return values;
    // An item without an integer value still adds a 0; skipping it would shift the values of all
    // later items.
    for (const auto& it : doc["items"]) values.push_back(it.is_object() && it.contains("value") && it["value"].is_number_integer() ? it["value"].get<int>() : 0);
    return values;
}

void buildshops(BuildContext& ctx)
{
    const auto p = ctx.srcdir / "shops.json";
    if (!std::filesystem::exists(p)) return;
    // Stock entry size used unless the manifest has a "binsize" list with an element 1.
    int entrybytes = 84;
    if (ctx.manifest.contains("binsize") && ctx.manifest["binsize"].is_array() && ctx.manifest["binsize"].size() > 1)
        entrybytes = ctx.manifest["binsize"][1].get<int>();
    // Turns json exceptions, both from parsing and from values of the wrong type, into BuildErrors
    // that name shops.json. Lumps are added only after the whole document has been encoded.
    try {
        std::ifstream f(p);
        const ShopLumps l = encodeshops(nlohmann::json::parse(f), entrybytes, itemnames(ctx.srcdir), heronames(ctx.srcdir),
                                           itemvalues(ctx.srcdir));
        ctx.out.add(ctx.lump("sho"), l.sho);
        ctx.out.add(ctx.lump("stf"), l.stf);
    } catch (const nlohmann::json::exception& e) {
        throw BuildError("shops.json: " + std::string(e.what()));
    }
}

BuildStep reg(62, "shops", buildshops);

} // namespace
