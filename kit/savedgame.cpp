/*
 * Writes saved games slot by slot and reads them back as JSON. The setters of KitSavedSlot put
 * fields at fixed word offsets in two records, a and b; bytes() writes 15000 words of each, a
 * first, and kitsavefile places each slot by its number. kitslotjson splits the bytes into the
 * same two records and reads them with the same offsets, so a changed offset moves a field for
 * writing and reading alike. Numbers such as gold and experience are stored as text, one character
 * per word.
 */
#include "savedgame.h"

#include <algorithm>
#include <stdexcept>

namespace {

// Where the fields live, as word offsets into their record.
constexpr int goldat = 9, goldroom = 25, genat = 34, npcat = 535, tagsat = 2636, partyat = 2763,
              statsat = 3305, menusat = 4453, spellsat = 4699, levelmpat = 8799, expat = 9127,
              namesat = 11259, invat = 11959, invtextat = 12195, equipat = 14595;
// These offsets are into b, those above into a. Neighbouring fields touch: 1025 low words of
// globals from 5013 end at 6038, where the vehicle starts, and its 22 words end at the marker at
// 6060. A field cannot grow without moving what follows.
constexpr int shopsat = 0, lockedat = 5000, trailat = 5004, globalslowat = 5013, vehicleat = 6038,
              statsmarkat = 6060, stats2at = 6061, bitsmarkat = 6307, herobitsat = 6308, globalshighat = 6513;

// Keeps the low 16 bits as a signed value: 65535 becomes -1 and 40000 becomes -25536.
int16_t word16(int32_t v) { return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(v) & 0xFFFF)); }

// The setters call this before they write, so a rejected index leaves the slot unchanged.
void check(bool ok, const char* what)
{
    if (!ok) throw std::out_of_range(std::string("saved slot: ") + what + " out of range");
}

// Fills exactly room words, one character each: longer text is cut, shorter text is padded with 0,
// which also clears what an earlier, longer text left. With blanksaszero a space is stored as 0
// too.
void puttext(std::vector<int32_t>& r, int at, int room, const std::string& text, bool blanksaszero)
{
    for (int i = 0; i < room; ++i) {
        int c = i < static_cast<int>(text.size()) ? static_cast<unsigned char>(text[static_cast<size_t>(i)]) : 0;
        r[static_cast<size_t>(at + i)] = (blanksaszero && c == ' ') ? 0 : c;
    }
}

// A blank takes the place of the minus sign: 250 gives " 250" and -5 gives "-5". The callers store
// that blank as 0.
std::string numbertext(int64_t v) { return (v >= 0 ? " " : "") + std::to_string(v); }

// Skips words that are not characters instead of stopping at the first 0, since a stored positive
// number begins with one.
std::string gettext(const std::vector<int32_t>& r, int at, int room)
{
    std::string s;
    for (int i = 0; i < room; ++i) {
        int c = r[static_cast<size_t>(at + i)];
        if (c >= 1 && c <= 255) s += static_cast<char>(c);
    }
    return s;
}

// An empty, unreadable or too large number counts as 0, so an unused field does not make the JSON
// fail.
int64_t textvalue(const std::string& s)
{
    try {
        return std::stoll(s);
    } catch (...) {
        return 0;
    }
}

} // namespace

// The version should not be 0 if the slot is to show up in kitsavefilejson, which takes 0 to mean
// an empty slot.
KitSavedSlot::KitSavedSlot(int version, bool markers)
{
    a[0] = version;
    if (markers) {
        b[statsmarkat] = 4444;
        b[bitsmarkat] = 4444;
    }
    // An empty inventory entry has eleven blanks as its text and a 0 in the twelfth word, the same
    // as setinventory writes for a negative item.
    for (int i = 0; i < 198; ++i) puttext(a, invtextat + 12 * i, 12, std::string(11, ' '), false);
}

void KitSavedSlot::setmap(int map) { a[1] = map; }
void KitSavedSlot::setleader(int x, int y, int dir) { a[2] = x, a[3] = y, a[4] = dir; }
void KitSavedSlot::setencounter(int steps) { a[5] = steps; }
void KitSavedSlot::setcamera(int x, int y) { a[7] = x, a[8] = y; }
void KitSavedSlot::setgold(int32_t gold) { puttext(a, goldat, goldroom, numbertext(gold), true); }
void KitSavedSlot::setgen(int word, int value)
{
    // Word 500 lands at 534, the last one before the NPC fields.
    check(word >= 0 && word <= 500, "general data word");
    a[static_cast<size_t>(genat + word)] = value;
}
void KitSavedSlot::setnpc(int i, int x, int y, int def1, int dir, int frame, int dx, int dy)
{
    check(i >= 0 && i < 300, "NPC");
    int fields[7] = {x, y, def1, dir, frame, dx, dy};
    // NPC data is seven arrays of 300 words, one per field, not one record per NPC: def1 of NPC 2
    // is at 535 + 600 + 2 = 1137.
    for (int f = 0; f < 7; ++f) a[static_cast<size_t>(npcat + 300 * f + i)] = fields[f];
}
void KitSavedSlot::settagword(int word, int value)
{
    check(word >= 0 && word <= 126, "tag word");
    a[static_cast<size_t>(tagsat + word)] = value;
}
void KitSavedSlot::setparty(int slot, int hero1)
{
    // Slots run from 0 to 40, as in the other per-hero setters. kitslotjson takes a 0 here as an
    // empty slot and leaves out its name, statistics and equipment as well.
    check(slot >= 0 && slot <= 40, "party slot");
    a[static_cast<size_t>(partyat + slot)] = hero1;
}
// Block 0 is the current value and block 1 the maximum. Words 0 to 13 are in a, the last three in
// b: slot 1, block 1, word 15 goes to 6061 + 6 + 3 + 1 = 6071.
void KitSavedSlot::setstat(int slot, int block, int word, int value)
{
    check(slot >= 0 && slot <= 40 && block >= 0 && block <= 1 && word >= 0 && word <= 16, "statistic");
    if (word < 14) a[static_cast<size_t>(statsat + 28 * slot + 14 * block + word)] = value;
    else b[static_cast<size_t>(stats2at + 6 * slot + 3 * block + word - 14)] = value;
}
void KitSavedSlot::setexp(int slot, int entry, int32_t value)
{
    check(slot >= 0 && slot <= 40 && entry >= 0 && entry <= 1, "experience");
    // Each slot has two texts of 26 words, hence the step of 52.
    puttext(a, expat + 52 * slot + 26 * entry, 26, numbertext(value), true);
}
void KitSavedSlot::setname(int slot, const std::string& name)
{
    check(slot >= 0 && slot <= 40, "name slot");
    puttext(a, namesat + 17 * slot, 17, name, false);
}
void KitSavedSlot::setinventory(int i, int item, int count, const std::string& text)
{
    check(i >= 0 && i < 198, "inventory slot");
    // The low byte is the item plus one, so that 0 can mean empty, and the high byte is the count:
    // item 4 with count 3 gives 5 + 768 = 773. Counts wrap at 256.
    a[static_cast<size_t>(invat + i)] = item < 0 ? 0 : (((item + 1) & 255) | ((count & 255) << 8));
    // For an empty entry the text passed in is ignored.
    puttext(a, invtextat + 12 * i, 12, item < 0 ? std::string(11, ' ') : text, false);
}
void KitSavedSlot::setequip(int slot, int place, int item1)
{
    check(slot >= 0 && slot <= 40 && place >= 0 && place <= 4, "equipment");
    a[static_cast<size_t>(equipat + 5 * slot + place)] = item1;
}
void KitSavedSlot::setshopstock(int shop, int entry, int value)
{
    check(shop >= 0 && shop < 100 && entry >= 0 && entry < 50, "shop stock");
    // Fifty entries per shop: shop 2, entry 3 is word 103.
    b[static_cast<size_t>(shopsat + 50 * shop + entry)] = value;
}
void KitSavedSlot::setlocked(int word, int value)
{
    check(word >= 0 && word <= 3, "locked slots word");
    b[static_cast<size_t>(lockedat + word)] = value;
}
void KitSavedSlot::settrail(int hero, int x, int y, int dir)
{
    check(hero >= 1 && hero <= 3, "trail hero");
    // Heroes count from 1 here, with three words each: hero 2 uses words 5007 to 5009.
    const size_t at = static_cast<size_t>(trailat + 3 * (hero - 1));
    b[at] = x, b[at + 1] = y, b[at + 2] = dir;
}
void KitSavedSlot::setglobal(int g, int32_t value)
{
    check(g >= 0 && g <= 1024, "global");
    // A global is 32 bits wide, so its halves go to two separate tables: 70000 is stored as 4464
    // in the low one and 1 in the high one.
    b[static_cast<size_t>(globalslowat + g)] = word16(value);
    b[static_cast<size_t>(globalshighat + g)] = word16(value >> 16);
}
void KitSavedSlot::setvehicle(int i, int value)
{
    check(i >= 0 && i <= 21, "vehicle word");
    b[static_cast<size_t>(vehicleat + i)] = value;
}
void KitSavedSlot::setherobits(int slot, int entry, int value)
{
    check(slot >= 0 && slot <= 40 && entry >= 0 && entry <= 4, "hero bits");
    b[static_cast<size_t>(herobitsat + 5 * slot + entry)] = value;
}

Bytes KitSavedSlot::bytes() const
{
    Bytes out(kitslotbytes, 0);
    for (size_t i = 0; i < 15000; ++i) {
        // The setters store most values as given; this is where they are reduced to 16 bits. The
        // unsigned type makes the shift below yield the plain high byte.
        const uint16_t wa = static_cast<uint16_t>(word16(a[i])), wb = static_cast<uint16_t>(word16(b[i]));
        out[2 * i] = static_cast<uint8_t>(wa & 255);
        out[2 * i + 1] = static_cast<uint8_t>(wa >> 8);
        out[30000 + 2 * i] = static_cast<uint8_t>(wb & 255);
        out[30000 + 2 * i + 1] = static_cast<uint8_t>(wb >> 8);
    }
    return out;
}

Bytes kitsavefile(const std::map<int, KitSavedSlot>& slots)
{
    Bytes file;
    for (const auto& [s, slot] : slots) {
        check(s >= 0 && s <= 32, "slot");
        // The slot number alone fixes the place. If only slot 2 is present, the file still has
        // three slots, the first two all 0, and kitsavefilejson skips those.
        const size_t at = static_cast<size_t>(s) * kitslotbytes;
        if (file.size() < at + kitslotbytes) file.resize(at + kitslotbytes, 0);
        Bytes b = slot.bytes();
        std::copy(b.begin(), b.end(), file.begin() + static_cast<long>(at));
    }
    return file;
}

nlohmann::json kitslotjson(const uint8_t* bytes, size_t n)
{
    auto word = [&](size_t w) -> int32_t {
        // Bytes past n read as 0, so a slot cut short still gives a full result with zeros for the
        // rest.
        uint8_t lo = 2 * w < n ? bytes[2 * w] : 0, hi = 2 * w + 1 < n ? bytes[2 * w + 1] : 0;
        return static_cast<int16_t>(static_cast<uint16_t>(lo | (hi << 8)));
    };
    std::vector<int32_t> a(15000), b(15000);
    for (size_t i = 0; i < 15000; ++i) {
        a[i] = word(i);
        b[i] = word(15000 + i);
    }
    nlohmann::json j;
    j["version"] = a[0];
    j["map"] = a[1];
    j["leader"] = {{"x", a[2]}, {"y", a[3]}, {"dir", a[4]}};
    j["encounter_steps"] = a[5];
    j["camera"] = {{"x", a[7]}, {"y", a[8]}};
    j["gold"] = textvalue(gettext(a, goldat, goldroom));
    // General data and tag words: only those that are not 0, by index.
    auto nonzero = [&](int at, int count) {
        nlohmann::json o = nlohmann::json::object();
        for (int i = 0; i < count; ++i)
            if (int v = a[static_cast<size_t>(at + i)]; v != 0) o[std::to_string(i)] = v;
        return o;
    };
    j["gen"] = nonzero(genat, 501);
    nlohmann::json npcs = nlohmann::json::array();
    for (int i = 0; i < 300; ++i) {
        // Field k of NPC i, from the seven arrays that setnpc fills.
        auto f = [&](int k) { return a[static_cast<size_t>(npcat + 300 * k + i)]; };
        // An NPC whose def1 is 0 is treated as unused.
        if (f(2) == 0) continue;
        npcs.push_back({{"instance", i}, {"x", f(0)}, {"y", f(1)}, {"def1", f(2)}, {"dir", f(3)}, {"frame", f(4)},
                        {"dx", f(5)}, {"dy", f(6)}});
    }
    j["npcs"] = npcs;
    j["tag_words"] = nonzero(tagsat, 127);
    nlohmann::json heroes = nlohmann::json::array();
    for (int s = 0; s <= 40; ++s) {
        const int hero1 = a[static_cast<size_t>(partyat + s)];
        if (hero1 == 0) continue;
        nlohmann::json h;
        h["slot"] = s;
        h["hero1"] = hero1;
        h["name"] = gettext(a, namesat + 17 * s, 17);
        std::vector<int32_t> cur, max;
        for (int w = 0; w < 14; ++w) {
            cur.push_back(a[static_cast<size_t>(statsat + 28 * s + w)]);
            max.push_back(a[static_cast<size_t>(statsat + 28 * s + 14 + w)]);
        }
        // Joins the three statistics kept in b to the fourteen from a, so each list has 17 values
        // in the word order of setstat.
        for (int w = 0; w < 3; ++w) {
            cur.push_back(b[static_cast<size_t>(stats2at + 6 * s + w)]);
            max.push_back(b[static_cast<size_t>(stats2at + 6 * s + 3 + w)]);
        }
        h["stats_cur"] = cur;
        h["stats_max"] = max;
        h["exp"] = {textvalue(gettext(a, expat + 52 * s, 26)), textvalue(gettext(a, expat + 52 * s + 26, 26))};
        h["battle_menu"] = std::vector<int32_t>(a.begin() + menusat + 6 * s, a.begin() + menusat + 6 * s + 6);
        h["level_mp"] = std::vector<int32_t>(a.begin() + levelmpat + 8 * s, a.begin() + levelmpat + 8 * s + 8);
        nlohmann::json lists = nlohmann::json::array();
        // The four lists are 25 words apart, but only the first 24 words of each are copied.
        for (int l = 0; l < 4; ++l)
            lists.push_back(std::vector<int32_t>(a.begin() + spellsat + 100 * s + 25 * l,
                                                 a.begin() + spellsat + 100 * s + 25 * l + 24));
        h["spells"] = lists;
        h["equipment"] = std::vector<int32_t>(a.begin() + equipat + 5 * s, a.begin() + equipat + 5 * s + 5);
        h["bits"] = std::vector<int32_t>(b.begin() + herobitsat + 5 * s, b.begin() + herobitsat + 5 * s + 5);
        heroes.push_back(h);
    }
    j["party"] = heroes;
    nlohmann::json inv = nlohmann::json::array();
    for (int i = 0; i < 198; ++i) {
        const int w = a[static_cast<size_t>(invat + i)];
        if (w == 0) continue;
        // Undoes the packing of setinventory: 773 gives item 4, count 3. A count of 128 or more
        // makes the word negative, and the mask after the shift removes the sign bits.
        inv.push_back({{"entry", i}, {"item", (w & 255) - 1}, {"count", (w >> 8) & 255},
                       {"text", gettext(a, invtextat + 12 * i, 12)}});
    }
    j["inventory"] = inv;
    nlohmann::json stock = nlohmann::json::object();
    for (int s = 0; s < 100; ++s)
        for (int e = 0; e < 50; ++e)
            if (int v = b[static_cast<size_t>(shopsat + 50 * s + e)]; v != 0)
                stock[std::to_string(s) + "." + std::to_string(e)] = v;
    j["shop_stock"] = stock;
    j["locked_slots"] = std::vector<int32_t>(b.begin() + lockedat, b.begin() + lockedat + 4);
    nlohmann::json trail = nlohmann::json::array();
    for (int h = 0; h < 3; ++h)
        trail.push_back({{"x", b[static_cast<size_t>(trailat + 3 * h)]}, {"y", b[static_cast<size_t>(trailat + 3 * h + 1)]},
                         {"dir", b[static_cast<size_t>(trailat + 3 * h + 2)]}});
    j["trail"] = trail;
    nlohmann::json globals = nlohmann::json::object();
    for (int g = 0; g <= 1024; ++g) {
        // The words were sign-extended on reading; without the uint16_t step a low half of 0x8000
        // or more would set all the bits of the high half.
        const uint32_t lo = static_cast<uint16_t>(b[static_cast<size_t>(globalslowat + g)]);
        const uint32_t hi = static_cast<uint32_t>(b[static_cast<size_t>(globalshighat + g)]);
        if (int32_t v = static_cast<int32_t>((hi << 16) | lo); v != 0) globals[std::to_string(g)] = v;
    }
    j["globals"] = globals;
    j["vehicle"] = std::vector<int32_t>(b.begin() + vehicleat, b.begin() + vehicleat + 22);
    j["markers"] = {{"stats", b[statsmarkat] == 4444}, {"bits", b[bitsmarkat] == 4444}};
    return j;
}

nlohmann::json kitsavefilejson(const Bytes& file)
{
    nlohmann::json out = nlohmann::json::array();
    for (size_t s = 0; s * kitslotbytes < file.size(); ++s) {
        const size_t at = s * kitslotbytes;
        // The last slot may be incomplete, so the length passed on never reaches past the end of
        // the file.
        nlohmann::json j = kitslotjson(file.data() + at, std::min<size_t>(file.size() - at, kitslotbytes));
        if (j["version"] == 0) continue;
        // Empty slots are skipped, so the position in the array does not tell the slot number.
        j["slot"] = s;
        out.push_back(j);
    }
    return out;
}
