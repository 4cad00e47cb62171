// The two records of a slot, field by field. Record A holds the map, the
// leader, gold, general data, NPCs, tags and the party; record B shop stock,
// the other heroes' trail, globals, vehicle, and the fields added later that
// older saves lack (their presence is marked by the 4444 words).
#include "save/savegame.h"

#include "state/gamestate.h"
#include "data/archive.h"
#include "data/gendata.h"
#include "data/records.h"
#include "gfx/text.h"
#include "util/debuglog.h"
#include "util/fileutil.h"
#include "world/inventory.h"
#include "world/walkabout.h"

#include <algorithm>
#include <limits>

namespace {

// Record A word offsets.
namespace ra {
// Offsets count words, not bytes. General data starts at 34 and takes 501 words, so the NPCs begin
// at 535. Existing saves depend on these numbers: after moving one, they would load wrong values.
constexpr int version = 0, map = 1, leaderx = 2, leadery = 3, leaderdir = 4, encounter = 5,
              camerax = 7, cameray = 8, gold = 9, goldroom = 25, gen = 34, genwords = 501,
              npcs = 535, tags = 2636, tagwords = 127, party = 2763, stats = 3305,
              menus = 4453, spells = 4699, levelmp = 8799, exp = 9127, exproom = 26,
              names = 11259, nameroom = 17, inventory = 11959, invtext = 12195, invtextroom = 12,
              equipment = 14595;
}
// Record B word offsets.
namespace rb {
// globalslow and globalshigh must agree with the constants of the same name in savefile.cpp, which
// reach the globals straight in the file. The low halves of globals 0..1024 fill 5013..6037, right
// up to vehicle.
constexpr int shops = 0, locked = 5000, trail = 5004, globalslow = 5013, vehicle = 6038,
              statsmarker = 6060, stats = 6061, bitsmarker = 6307, herobits = 6308,
              globalshigh = 6513;
}

constexpr int npcfields = 7;
constexpr int32_t goldcap = 1000000000;
constexpr int32_t expcap = 1000000;

using Words = std::array<int32_t, slotrecordwords>;

size_t u(int i) { return static_cast<size_t>(i); }

// The NPC instance fields in the order a slot stores them.
int32_t* npcfield(NpcInstance& n, int f)
{
    // Returning a pointer lets saving and loading share this one order. Any f outside 0..5 lands
    // on stepy, so callers keep f below npcfields.
    switch (f) {
    case 0: return &n.x;
    case 1: return &n.y;
    case 2: return &n.id;
    case 3: return &n.facing;
    case 4: return &n.walk;
    case 5: return &n.stepx;
    default: return &n.stepy;
    }
}

// Item number + 1 in 0..256, or 0 with a log line.
int32_t checkeditem1(int32_t v, const char* what)
{
    if (v >= 0 && v <= itemcount) return v;
    debuglog(std::string("saved game: ") + what + " " + std::to_string(v) + " out of range: none");
    return 0;
}

// Packs each slot into one word, item + 1 in the low byte and the count in the high byte: item 4
// with count 3 gives 5 + 3 * 256 = 773. The text goes to a separate area.
void saveinventory(Words& a)
{
    for (int i = 0; i < inventorysize; ++i) {
        const InventorySlot& s = inventory[u(i)];
        int32_t w = 0;
        if (s.used) {
            if (s.item + 1 < 1 || s.item + 1 > 255) {
                debuglog("saving: inventory slot " + std::to_string(i) + " holds item " + std::to_string(s.item) +
                         ", which a saved game cannot hold: saved as empty");
            } else {
                w = ((s.item + 1) & 255) | ((s.count & 255) << 8);
            }
        }
        a[u(ra::inventory + i)] = w;
        std::string text = w != 0 ? s.text : std::string(11, ' ');
        // Blanks are kept as 32 here: gettextwords skips zeros, so writing blanks as 0 would lose
        // the spacing of the text.
        puttextwords(&a[u(ra::invtext + i * ra::invtextroom)], ra::invtextroom, text, false);
    }
}

void loadinventory(const Words& a)
{
    for (int i = 0; i < inventorysize; ++i) {
        InventorySlot& s = inventory[u(i)];
        const int32_t w = a[u(ra::inventory + i)];
        // A count of 128 or more makes the word negative once it is cut to 16 bits; masking after
        // the shift still gives the right count.
        const int item1 = w & 255, count = (w >> 8) & 255;
        s = InventorySlot{};
        if (w != 0 && (item1 == 0 || count == 0)) {
            debuglog("saved game: inventory slot " + std::to_string(i) + " holds item+1 " + std::to_string(item1) +
                     " count " + std::to_string(count) + ": empty");
        } else if (w != 0) {
            s.used = 1;
            s.item = item1 - 1;
            s.count = count;
        }
        s.text = s.used ? gettextwords(&a[u(ra::invtext + i * ra::invtextroom)], ra::invtextroom)
                        : std::string(11, ' ');
    }
}

// Battle and walking pictures and palettes, and the default weapon, from the
// hero records, for saves made before the slot carried them.
void statsfromheroes()
{
    // Needs partyslots filled in already, since the hero to read is the slot's value - 1.
    for (int s = 0; s < partysize; ++s) {
        HeroStats& h = herostats[u(s)];
        h.cur[14] = h.cur[15] = h.cur[16] = h.max[14] = h.max[15] = h.max[16] = 0;
        if (partyslots[u(s)] <= 0) continue;
        std::array<int32_t, herowords> r{};
        loadherorecord(r.data(), herowords, partyslots[u(s)] - 1);
        h.cur[14] = r[17];
        h.cur[15] = r[18];
        h.max[14] = r[19];
        h.max[15] = r[20];
        h.cur[16] = checkeditem1(r[22] + 1, "default weapon");
    }
}

void herobitsfromheroes()
{
    for (int s = 0; s < partysize; ++s) {
        herobits[u(s)].fill(0);
        if (partyslots[u(s)] <= 0) continue;
        std::array<int32_t, herowords> r{};
        loadherorecord(r.data(), herowords, partyslots[u(s)] - 1);
        for (int e = 0; e < 5; ++e) herobits[u(s)][u(e)] = r[u(240 + e)];
    }
}

} // namespace

// Writes one character per word. Text longer than room is cut, and shorter text is padded with
// zeros so nothing old stays behind.
void puttextwords(int32_t* words, int room, const std::string& text, bool blanksaszero)
{
    for (int i = 0; i < room; ++i) {
        if (i >= static_cast<int>(text.size())) {
            words[i] = 0;
            continue;
        }
        // Through unsigned char, characters above 127 stay in 128..255; as negative values
        // gettextwords would drop them.
        const int c = static_cast<unsigned char>(text[u(i)]);
        words[i] = (blanksaszero && c == ' ') ? 0 : c;
    }
}

// Zeros are skipped, not taken as the end, so a number saved with blanksaszero and a leading blank
// still reads: 0, '4', '2' gives "42".
std::string gettextwords(const int32_t* words, int room)
{
    std::string s;
    for (int i = 0; i < room; ++i)
        if (words[i] >= 1 && words[i] <= 255) s += static_cast<char>(words[i]);
    return s;
}

// Accepts leading blanks and one sign, then reads digits up to the first other character. Text
// without digits gives 0, and numbers too large end at the int32_t limits.
int32_t textnumber(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    int64_t v = 0;
    // One more than the largest int32_t, so that -2147483648 can still be reached. Capping at
    // every digit keeps v * 10 far inside int64_t, however long the text is.
    constexpr int64_t limit = static_cast<int64_t>(std::numeric_limits<int32_t>::max()) + 1;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) v = std::min(v * 10 + (text[i] - '0'), limit);
    if (negative) v = -v;
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// Copies the live state into both records without touching the file. The closing loops cut each
// word to 16 bits, so the image equals what reading the written slot would return.
void buildslotimage(SlotImage& image)
{
    image = SlotImage{};
    Words& a = image.a;
    Words& b = image.b;
    a[ra::version] = savedversion;
    a[ra::map] = walk.currentmap;
    a[ra::leaderx] = trailx[0];
    a[ra::leadery] = traily[0];
    a[ra::leaderdir] = traildir[0];
    a[ra::encounter] = walk.encountercountdown;
    a[ra::camerax] = camerax;
    a[ra::cameray] = cameray;
    // A word keeps only 16 bits and gold may be as high as a billion, so the amount is stored as
    // decimal digits. Experience below is stored the same way.
    puttextwords(&a[ra::gold], ra::goldroom, numtext(gold), true);
    for (int i = 0; i < ra::genwords; ++i) a[u(ra::gen + i)] = gen.get(i);
    // Stored field by field, not NPC by NPC: x of every instance first, then every y, and so on.
    for (int f = 0; f < npcfields; ++f)
        for (int n = 0; n < npcinstances; ++n) a[u(ra::npcs + f * npcinstances + n)] = *npcfield(npcs[u(n)], f);
    for (int t = 0; t < ra::tagwords; ++t) a[u(ra::tags + t)] = tags[u(t)];
    for (int s = 0; s < partysize; ++s) {
        const size_t z = u(s);
        a[u(ra::party + s)] = partyslots[z];
        // Each party slot has 28 words here, 14 current values then 14 maxima. Entries 14..16 go
        // to record B below.
        for (int w = 0; w < 14; ++w) {
            a[u(ra::stats + s * 28 + w)] = herostats[z].cur[u(w)];
            a[u(ra::stats + s * 28 + 14 + w)] = herostats[z].max[u(w)];
        }
        for (int e = 0; e < 6; ++e) a[u(ra::menus + s * 6 + e)] = battlemenus[z][u(e)];
        // Each list takes 25 words but only 24 are used, so the step is 25 and a party slot takes
        // 100.
        for (int l = 0; l < 4; ++l)
            for (int e = 0; e < 24; ++e) a[u(ra::spells + s * 100 + l * 25 + e)] = spelllists[z][u(l)][u(e)];
        for (int e = 0; e < 8; ++e) a[u(ra::levelmp + s * 8 + e)] = levelmp[z][u(e)];
        for (int e = 0; e < 2; ++e)
            puttextwords(&a[u(ra::exp + s * 52 + e * ra::exproom)], ra::exproom, numtext(heroexp[z][u(e)]), true);
        puttextwords(&a[u(ra::names + s * ra::nameroom)], ra::nameroom, heronames[z], false);
        for (int p = 0; p < 5; ++p) a[u(ra::equipment + s * 5 + p)] = equipment[z][u(p)];
        for (int w = 0; w < 3; ++w) {
            b[u(rb::stats + s * 6 + w)] = herostats[z].cur[u(14 + w)];
            b[u(rb::stats + s * 6 + 3 + w)] = herostats[z].max[u(14 + w)];
        }
        for (int e = 0; e < 5; ++e) b[u(rb::herobits + s * 5 + e)] = herobits[z][u(e)];
    }
    saveinventory(a);

    for (int sh = 0; sh < shopcount; ++sh)
        for (int e = 0; e < shopstockentries; ++e) b[u(rb::shops + sh * shopstockentries + e)] = shopstock[u(sh)][u(e)];
    for (int i = 0; i < 4; ++i) b[u(rb::locked + i)] = lockedslots[u(i)];
    for (int h = 1; h <= 3; ++h) {
        b[u(rb::trail + (h - 1) * 3)] = trailx[u(5 * h)];
        b[u(rb::trail + (h - 1) * 3 + 1)] = traily[u(5 * h)];
        b[u(rb::trail + (h - 1) * 3 + 2)] = traildir[u(5 * h)];
    }
    for (int g = 0; g <= 1024; ++g) {
        // A global of 100000 is 1 * 65536 + 34464, so the high word is 1 and the low word becomes
        // -31072. Readers drop that sign again.
        b[u(rb::globalslow + g)] = static_cast<int16_t>(globals[u(g)] & 0xFFFF);
        b[u(rb::globalshigh + g)] = static_cast<int16_t>(globals[u(g)] >> 16);
    }
    for (int v = 0; v < 22; ++v) b[u(rb::vehicle + v)] = vehiclestate[u(v)];
    b[rb::statsmarker] = savedmarker;
    b[rb::bitsmarker] = savedmarker;
    // Words stored as 16 bits: what a slot keeps is the low half, sign-extended.
    for (int32_t& w : a) w = static_cast<int16_t>(w & 0xFFFF);
    for (int32_t& w : b) w = static_cast<int16_t>(w & 0xFFFF);
}

// Replaces live state from an image, correcting several kinds of out-of-range value instead of
// failing. It does not check the version; readloadableslot does that for slots from the file.
// Order matters: general data comes first, and the party slots precede the fallbacks that read
// hero records.
void applyslotimage(const SlotImage& image)
{
    const Words& a = image.a;
    const Words& b = image.b;
    // The map check needs the count in word 0, and the general data words not copied from the slot
    // below keep what is loaded here.
    loadgeneraldata();

    // A map this game has: within its count (general data word 0), or one
    // whose tile lump is there (games whose count word was never set).
    int map = a[ra::map];
    if (map < 0 || (map > gen.get(0) && !isfile(numberedlumpname(map, "t")))) {
        debuglog("saved game: map " + std::to_string(map) + " out of range: the starting map");
        map = gen.get(genword::startmap);
    }
    walk.currentmap = map;
    trailx[0] = a[ra::leaderx];
    traily[0] = a[ra::leadery];
    traildir[0] = a[ra::leaderdir] & 3;
    walk.encountercountdown = a[ra::encounter];
    camerax = a[ra::camerax];
    cameray = a[ra::cameray];
    gold = std::clamp(textnumber(gettextwords(&a[ra::gold], ra::goldroom)), 0, goldcap);

    if (gen.size() <= 76)
        debuglog("saved game: general data words from " + std::to_string(gen.size()) +
                 " on lie past the game's general data: not taken");
    // Of the 501 saved words just these and 57..76 come back. The others stay as loadgeneraldata
    // left them, so they do not follow the save.
    for (int w : {42, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54}) gen[w] = a[u(ra::gen + w)];
    for (int w = 57; w <= 76; ++w) gen[w] = a[u(ra::gen + w)];

    for (int n = 0; n < npcinstances; ++n) {
        NpcInstance& npc = npcs[u(n)];
        npc = NpcInstance{};
        for (int f = 0; f < npcfields; ++f) *npcfield(npc, f) = a[u(ra::npcs + f * npcinstances + n)];
        // Both signs are accepted, as the size of the value is the definition + 1. Only the id is
        // cleared; position and the other fields stay.
        if (npc.id < -npcdefcount || npc.id > npcdefcount) {
            debuglog("saved game: NPC " + std::to_string(n) + " has definition+1 " + std::to_string(npc.id) +
                     ", out of range: none");
            npc.id = 0;
        }
        npc.facing &= 3;
    }
    for (int t = 0; t < ra::tagwords; ++t) tags[u(t)] = a[u(ra::tags + t)];
    for (int s = 0; s < partysize; ++s) {
        const size_t z = u(s);
        int32_t hero1 = a[u(ra::party + s)];
        if (hero1 < 0 || hero1 > maxheroes) {
            debuglog("saved game: party slot " + std::to_string(s) + " holds hero+1 " + std::to_string(hero1) +
                     ", out of range: empty");
            hero1 = 0;
        }
        partyslots[z] = hero1;
        herostats[z] = HeroStats{};
        for (int w = 0; w < 14; ++w) {
            herostats[z].cur[u(w)] = a[u(ra::stats + s * 28 + w)];
            herostats[z].max[u(w)] = a[u(ra::stats + s * 28 + 14 + w)];
        }
        for (int e = 0; e < 6; ++e) battlemenus[z][u(e)] = a[u(ra::menus + s * 6 + e)];
        for (int l = 0; l < 4; ++l)
            for (int e = 0; e < 24; ++e) spelllists[z][u(l)][u(e)] = a[u(ra::spells + s * 100 + l * 25 + e)];
        for (int e = 0; e < 8; ++e) levelmp[z][u(e)] = a[u(ra::levelmp + s * 8 + e)];
        for (int e = 0; e < 2; ++e)
            heroexp[z][u(e)] = std::min(textnumber(gettextwords(&a[u(ra::exp + s * 52 + e * ra::exproom)], ra::exproom)),
                                        expcap);
        heronames[z] = gettextwords(&a[u(ra::names + s * ra::nameroom)], ra::nameroom);
        for (int p = 0; p < 5; ++p) equipment[z][u(p)] = checkeditem1(a[u(ra::equipment + s * 5 + p)], "equipped item+1");
    }
    loadinventory(a);

    for (int sh = 0; sh < shopcount; ++sh)
        for (int e = 0; e < shopstockentries; ++e) shopstock[u(sh)][u(e)] = b[u(rb::shops + sh * shopstockentries + e)];
    for (int i = 0; i < 4; ++i) lockedslots[u(i)] = b[u(rb::locked + i)];
    for (int h = 1; h <= 3; ++h) {
        trailx[u(5 * h)] = b[u(rb::trail + (h - 1) * 3)];
        traily[u(5 * h)] = b[u(rb::trail + (h - 1) * 3 + 1)];
        traildir[u(5 * h)] = b[u(rb::trail + (h - 1) * 3 + 2)] & 3;
    }
    for (int v = 0; v < 22; ++v) vehiclestate[u(v)] = b[u(rb::vehicle + v)];

    if (b[rb::statsmarker] == savedmarker) {
        for (int s = 0; s < partysize; ++s)
            for (int w = 0; w < 3; ++w) {
                herostats[u(s)].cur[u(14 + w)] = b[u(rb::stats + s * 6 + w)];
                herostats[u(s)].max[u(14 + w)] = b[u(rb::stats + s * 6 + 3 + w)];
            }
        // Entry 16 is an item + 1 straight from the slot and so needs the range check;
        // statsfromheroes makes the same check itself.
        for (int s = 0; s < partysize; ++s)
            herostats[u(s)].cur[16] = checkeditem1(herostats[u(s)].cur[16], "default weapon");
    } else {
        statsfromheroes();
    }
    if (b[rb::bitsmarker] == savedmarker) {
        for (int s = 0; s < partysize; ++s)
            for (int e = 0; e < 5; ++e) herobits[u(s)][u(e)] = b[u(rb::herobits + s * 5 + e)];
    } else {
        herobitsfromheroes();
    }
    for (int g = 0; g <= 1024; ++g) {
        // Going through uint16_t removes the sign extension. Otherwise a low word of -31072 would
        // set all the upper bits and wipe out the high half.
        const uint32_t low = static_cast<uint16_t>(b[u(rb::globalslow + g)]);
        const uint32_t high = static_cast<uint32_t>(b[u(rb::globalshigh + g)]);
        globals[u(g)] = static_cast<int32_t>((high << 16) | low);
    }
    if (image.version() == 2) gen[genword::version] = 3;
}

bool savegame(int slot)
{
    SlotImage image;
    buildslotimage(image);
    return writeslot(slot, image);
}

bool quicksave()
{
    const bool ok = savegame(quicksaveslot);
    shownotice(ok ? "Game saved" : "Game NOT saved!");
    return ok;
}

// Changes image even when it returns false: readslot zeroes it first, and a rejected version stays
// in it. The accepted versions match slotloadable, so a change to one needs the other.
bool readloadableslot(int slot, SlotImage& image)
{
    if (!readslot(slot, image)) return false;
    const int v = image.version();
    if (v != 2 && v != 3) {
        debuglog("slot " + std::to_string(slot) + (v == 0 ? " is empty" : " has unknown version " + std::to_string(v)) +
                 ": not loaded");
        return false;
    }
    return true;
}

// The live state is touched only after the slot has been read and its version accepted, so a
// failed load leaves the running game as it was. Stopping scripts and clearing remembered map
// states is left to resetgame.
bool loadgame(int slot)
{
    SlotImage image;
    if (!readloadableslot(slot, image)) return false;
    applyslotimage(image);
    return true;
}
