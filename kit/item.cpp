// vdkit: items.json to the ".itm" lump.
#include "item.h"

#include "buildsteps.h"
#include "herorecord.h"

#include <algorithm>
#include <cctype>
#include <fstream>

// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// plain char above 127 may have.
static std::string lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// Writes the low 16 bits, low byte first. A record of 200 bytes has words 0 to 99, and the caller
// must stay in that range.
static void putword(Bytes& rec, int word, int value)
{
    rec[2 * word] = static_cast<uint8_t>(value & 255);
    rec[2 * word + 1] = static_cast<uint8_t>((value >> 8) & 255);
}

// Wide text: the length at word k, then one character per word.
static void putwide(Bytes& rec, int k, const std::string& text, size_t maxlen, const std::string& where)
{
    if (text.size() > maxlen) throw BuildError(where + ": \"" + text + "\" is longer than " + std::to_string(maxlen));
    putword(rec, k, static_cast<int>(text.size()));
    for (size_t j = 0; j < text.size(); ++j) putword(rec, k + 1 + static_cast<int>(j), static_cast<uint8_t>(text[j]));
}

// An item's place in the list is its number. Most optional numbers are stored so that 0 means
// absent, which is why attacks and places are written one higher. Values of the wrong JSON type
// throw a json exception, which builditems turns into a BuildError.
Bytes encodeitems(const nlohmann::json& doc)
{
    if (!doc.contains("items") || !doc["items"].is_array()) throw BuildError("items.json: needs an \"items\" list");
    Bytes out;
    int n = 0;
    for (const auto& it : doc["items"]) {
        std::string where = "items.json: item " + std::to_string(n);
        // The 257th item arrives with n = 256 and is refused.
        if (n > 255) throw BuildError(where + ": at most 256 items");
        Bytes rec(itemrecordbytes, 0);
        putwide(rec, 0, it.value("name", std::string()), 8, where);
        // A length and 36 characters take words 9 to 45, ending just before the value at 46.
        putwide(rec, 9, it.value("description", std::string()), 36, where);
        putword(rec, 46, it.value("value", 0));
        std::string use = it.value("consumed", std::string("never"));
        // Other texts, not just "never", are stored as 0 without an error.
        putword(rec, 73, use == "each use" ? 1 : use == "keep" ? 2 : 0);
        // Word 51 is shared with menuattack, and the sign tells them apart: text box 5 is stored
        // as -5, attack 5 as 6. If an item has both, menuattack is written later and wins.
        if (it.contains("textbox")) putword(rec, 51, -it["textbox"].get<int>());
        // Battle fields: the attack used from the item list, the weapon's
        // attack, stat bonuses when equipped and the fighter bits it adds.
        if (it.contains("attack")) putword(rec, 47, it["attack"].get<int>() + 1);
        if (it.contains("weaponattack")) putword(rec, 48, it["weaponattack"].get<int>() + 1);
        // Menu fields: the place it is worn on, who may wear it, the
        // attack it casts from the item menu and the spell it teaches.
        if (it.contains("equip")) {
            static const char* const places[5] = {"weapon", "head", "body", "arms", "legs"};
            const std::string at = it["equip"].get<std::string>();
            int p = -1;
            for (int i = 0; i < 5; ++i)
                if (at == places[i]) p = i;
            if (p < 0) throw BuildError(where + ": equip is weapon, head, body, arms or legs");
            putword(rec, 49, p + 1);
        }
        if (it.contains("wornby")) {
            int32_t w[4] = {0, 0, 0, 0};
            for (const auto& h : it["wornby"]) {
                const int hero = h.get<int>();
                // The check comes before the indexing, since hero 64 would already fall outside w.
                if (hero < 0 || hero > 59) throw BuildError(where + ": wornby holds hero numbers 0 to 59");
                // One bit per hero, 16 to a word: hero 37 sets bit 5 of w[2], which ends up in
                // word 68.
                w[hero / 16] |= 1 << (hero % 16);
            }
            for (int i = 0; i < 4; ++i) putword(rec, 66 + i, w[i]);
        }
        if (it.contains("menuattack")) putword(rec, 51, it["menuattack"].get<int>() + 1);
        if (it.contains("teaches")) putword(rec, 50, it["teaches"].get<int>() + 1);
        if (it.contains("weaponpicture")) putword(rec, 52, it["weaponpicture"].get<int>());
        if (it.contains("weaponpalette")) putword(rec, 53, it["weaponpalette"].get<int>());
        if (it.contains("bonus")) {
            for (auto& [k, v] : it["bonus"].items()) {
                int s = -1;
                for (int i = 0; i < 12; ++i)
                    if (k == herostatkeys[i]) s = i;
                if (s < 0) throw BuildError(where + ": unknown statistic " + k);
                // The twelve bonuses fill words 54 to 65, right before the wornby bits at 66.
                putword(rec, 54 + s, v.get<int>());
            }
        }
        if (it.contains("bits")) {
            const auto& b = it["bits"];
            // Words 73 and 74 of the five are also the item's use and tag fields.
            if (!b.is_array() || b.size() > 3) throw BuildError(where + ": bits holds up to three words (fighter bits 0-47)");
            for (size_t i = 0; i < b.size(); ++i) putword(rec, 70 + static_cast<int>(i), b[i].get<int>());
        }
        if (it.contains("tags")) {
            const auto& t = it["tags"];
            const char* names[4] = {"owned", "ininventory", "equipped", "equippedactive"};
            // Once "tags" is present all four words are written, with 0 for each name left out.
            for (int i = 0; i < 4; ++i) putword(rec, 74 + i, t.value(names[i], 0));
        }
        out.insert(out.end(), rec.begin(), rec.end());
        ++n;
    }
    return out;
}

std::map<std::string, int> itemnames(const std::filesystem::path& srcdir)
{
    std::map<std::string, int> names;
    std::ifstream f(srcdir / "items.json");
    if (!f) return names;
    // With exceptions turned off a broken file gives a discarded value, which is not an object, so
    // the result is an empty table. The error itself is reported by builditems, which parses the
    // file again through readjson.
    nlohmann::json doc = nlohmann::json::parse(f, nullptr, false);
    if (!doc.is_object() || !doc.contains("items") || !doc["items"].is_array()) return names;
    int n = 0;
    for (const auto& it : doc["items"]) {
        // Of two items with the same name, ignoring case, the later one takes the entry.
        if (it.is_object() && it.contains("name") && it["name"].is_string()) names[lower(it["name"].get<std::string>())] = n;
        // Counts unnamed entries too, so the numbers agree with the record order in encodeitems.
        ++n;
    }
    return names;
}

int itemnumber(const nlohmann::json& v, const std::map<std::string, int>& names, const std::string& where)
{
    // A number is returned as it is, without checking that such an item exists.
    if (v.is_number_integer()) return v.get<int>();
    if (v.is_string()) {
        // The name is folded the same way as the keys in itemnames, so "Potion" and "potion" find
        // the same item.
        auto f = names.find(lower(v.get<std::string>()));
        if (f != names.end()) return f->second;
        throw BuildError(where + ": no item named \"" + v.get<std::string>() + "\"");
    }
    throw BuildError(where + ": an item is a number or a name");
}

static nlohmann::json readjson(const std::filesystem::path& p)
{
    std::ifstream f(p);
    try {
        return nlohmann::json::parse(f);
    } catch (const nlohmann::json::exception& e) {
        throw BuildError(p.string() + ": " + e.what());
    }
}

static void builditems(BuildContext& ctx)
{
    auto p = ctx.srcdir / "items.json";
    // A game without items.json simply gets no item lump.
    if (!std::filesystem::exists(p)) return;
    // readjson already reports syntax errors; this catch is for wrong types found while encoding,
    // such as a text where a number belongs.
    try {
        ctx.out.add(ctx.lump("itm"), encodeitems(readjson(p)));
    } catch (const nlohmann::json::exception& e) {
        throw BuildError("items.json: " + std::string(e.what()));
    }
}

static BuildStep reg(60, "items", builditems);
