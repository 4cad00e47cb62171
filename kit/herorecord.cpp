// Hero record fields: the name, pictures, starting level and weapon, twelve
// statistics at levels 0 and 99, four spell lists with the levels spells are
// learned at, element bits, automatic tags, name length and hand points.
#include "herorecord.h"

#include "buildsteps.h"

using nlohmann::json;

// The order is part of the file layout: position s picks words 23 + 2s and 24 + 2s of a hero
// record, and word 54 + s of an item record in encodeitems. Reordering the names would move the
// values.
const char* const herostatkeys[12] = {"hp",    "mp",   "attack", "aim",     "defence", "dodge",
                                      "magic", "will", "speed",  "counter", "focus",   "extrahits"};

namespace {

[[noreturn]] void fail(const std::string& where, const std::string& what) { throw BuildError(where + ": " + what); }

// Keeps each value within a signed 16-bit word, because makeherolump writes just the low two bytes
// and would otherwise cut larger numbers silently. A number written as 3.0 is refused too, since
// JSON parsing makes it a float.
int word(const json& v, const std::string& where, const std::string& path)
{
    if (!v.is_number_integer()) fail(where, path + " must be a whole number");
    long n = v.get<long>();
    if (n < -32768 || n > 32767) fail(where, path + " is outside -32768..32767");
    return static_cast<int>(n);
}

// Stores the length at word at and one character per word after it, so a field takes max + 1
// words. The hero name fills words 0 to 16, right up to the battle picture at 17. Words past the
// text keep the zeros of the fresh record.
void widetext(std::array<int32_t, kitherowords>& r, int at, const std::string& text, size_t max,
              const std::string& where, const std::string& path)
{
    if (text.size() > max) fail(where, path + " is longer than " + std::to_string(max) + " characters");
    r[at] = static_cast<int>(text.size());
    // Going through uint8_t keeps bytes above 127 positive where char is signed.
    for (size_t i = 0; i < text.size(); ++i) r[at + 1 + i] = static_cast<uint8_t>(text[i]);
}

}  // namespace

std::array<int32_t, kitherowords> makeherorecord(const json& h, const std::string& where)
{
    // Starts with all words zero, so a field left out of the JSON reads as 0.
    std::array<int32_t, kitherowords> r{};
    if (!h.is_object()) fail(where, "a hero is an object");
    static const std::pair<const char*, int> plain[] = {
        {"battlepicture", 17}, {"battlepalette", 18}, {"walkpicture", 19}, {"walkpalette", 20},
        {"level", 21},         {"weapon", 22},        {"namelength", 296},
    };
    static const char* known[] = {"name", "stats", "spelllists", "bits", "nameable", "tags", "hands",
                                  "battlepicture", "battlepalette", "walkpicture", "walkpalette", "level",
                                  "weapon", "namelength"};
    // An unknown key stops the build, so a misspelt field can't pass unnoticed as a zero. A new
    // field has to be added to known as well as to the code that reads it.
    for (auto& [k, v] : h.items()) {
        bool ok = false;
        for (const char* n : known) ok = ok || k == n;
        if (!ok) fail(where, "unknown hero field " + k);
    }
    widetext(r, 0, h.value("name", std::string()), 16, where, "name");
    for (auto& [key, at] : plain)
        if (h.contains(key)) r[at] = word(h[key], where, key);
    if (h.contains("stats")) {
        for (auto& [k, v] : h["stats"].items()) {
            int s = -1;
            for (int i = 0; i < 12; ++i)
                if (k == herostatkeys[i]) s = i;
            if (s < 0) fail(where, "unknown statistic " + k);
            if (!v.is_array() || v.size() != 2) fail(where, "stats/" + k + " is [at level 0, at level 99]");
            // Attack is statistic 2, so its values go to words 27 and 28. The twelve pairs end at
            // word 46, just before the spell lists.
            r[23 + 2 * s] = word(v[0], where, "stats/" + k + "/0");
            r[24 + 2 * s] = word(v[1], where, "stats/" + k + "/1");
        }
    }
    if (h.contains("spelllists")) {
        const json& lists = h["spelllists"];
        if (!lists.is_array() || lists.size() > 4) fail(where, "spelllists holds up to four lists");
        for (size_t i = 0; i < lists.size(); ++i) {
            const json& l = lists[i];
            std::string p = "spelllists/" + std::to_string(i);
            // Each list name takes 11 words, a length and 10 characters, so list 3 starts at word
            // 276 and ends at 286.
            widetext(r, 243 + 11 * static_cast<int>(i), l.value("name", std::string()), 10, where, p + "/name");
            int type = l.contains("type") ? word(l["type"], where, p + "/type") : 0;
            if (type < 0 || type > 2) fail(where, p + "/type is 0 (MP), 1 (level MP) or 2 (random)");
            r[288 + i] = type;
            const json& spells = l.value("spells", json::array());
            // 24 spells of two words fill the 48 words of a list; one more would run into the next
            // list.
            if (spells.size() > 24) fail(where, p + " holds up to 24 spells");
            for (size_t k = 0; k < spells.size(); ++k) {
                std::string sp = p + "/spells/" + std::to_string(k);
                // The default of -1 makes a missing attack fail the check below.
                int attack = word(spells[k].value("attack", json(-1)), where, sp + "/attack");
                if (attack < 0) fail(where, sp + " needs its attack number");
                // Attack numbers are stored one higher, so attack 0 becomes 1 and a word of 0
                // remains an empty slot. Spell 3 of list 1 goes to word 47 + 48 + 6 = 101, with
                // its level at 102.
                r[47 + 48 * i + 2 * k] = attack + 1;
                // Without a level the spell is never learned by levelling up.
                if (spells[k].contains("level")) {
                    int lv = word(spells[k]["level"], where, sp + "/level");
                    if (lv < 0 || lv > 99) fail(where, sp + "/level is 0 to 99");
                    // Level 0 is stored as 1, which keeps it apart from the 0 of a spell without a
                    // level.
                    r[48 + 48 * i + 2 * k] = lv + 1;
                }
            }
        }
    }
    if (h.contains("bits")) {
        const json& b = h["bits"];
        if (!b.is_array() || b.size() > 5) fail(where, "bits holds up to five words");
        for (size_t i = 0; i < b.size(); ++i) r[240 + i] = word(b[i], where, "bits/" + std::to_string(i));
    }
    // Element bit 24 asks for the naming screen when the hero joins.
    if (h.value("nameable", false)) r[241] |= 1 << 8;
    // Each tuple is the key, its first word and the most values it may hold; shorter lists leave
    // the remaining words 0.
    for (auto [key, at, n] : {std::tuple{"tags", 292, 4}, std::tuple{"hands", 297, 4}}) {
        if (!h.contains(key)) continue;
        const json& a = h[key];
        if (!a.is_array() || static_cast<int>(a.size()) > n) fail(where, std::string(key) + " holds up to four numbers");
        for (size_t i = 0; i < a.size(); ++i) r[at + i] = word(a[i], where, std::string(key) + "/" + std::to_string(i));
    }
    return r;
}

Bytes makeherolump(const json& doc, const std::string& where)
{
    Bytes out;
    const json& heroes = doc.value("heroes", json::array());
    if (!heroes.is_array()) fail(where, "heroes is a list");
    for (size_t i = 0; i < heroes.size(); ++i) {
        auto r = makeherorecord(heroes[i], where + ": heroes/" + std::to_string(i));
        // Records follow one another without a header, 636 bytes each, so a hero's place in the
        // list is its number and inserting one renumbers those after it.
        for (int32_t w : r) {
            out.push_back(static_cast<uint8_t>(w & 255));
            // The shift works on the unsigned value, so negative numbers come out in two's
            // complement: -2 is written as FE FF.
            out.push_back(static_cast<uint8_t>((static_cast<uint32_t>(w) >> 8) & 255));
        }
    }
    return out;
}
