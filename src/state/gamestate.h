// The whole state of a running game: process-wide arrays and scalars with
// fixed bounds, allocated once at start-up and changed in place by every
// subsystem. Bounds below are inclusive in the comments ("0 to 40" = 41).
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// ---------------------------------------------------------------- bitsets
// 16 bits per element; bit n of a bitset starting at element w is bit n%16 of
// element w + n/16.
bool readbit(const int32_t* array, int w, int n);
// Changes nothing and logs "setbit overflow: ..." when the element lies past ub.
void setbit(int32_t* array, int ub, int w, int n, bool value);
template <size_t N> bool readbit(const std::array<int32_t, N>& a, int w, int n)
{
    int e = w + n / 16;
    if (n < 0 || e < 0 || e >= static_cast<int>(N)) return false;
    return readbit(a.data(), w, n);
}
template <size_t N> void setbit(std::array<int32_t, N>& a, int w, int n, bool value)
{
    setbit(a.data(), static_cast<int>(N) - 1, w, n, value);
}

// Tag condition: 0 = deflt, 1 = false, -1 = true, t>1 tag t set, t<-1 tag -t clear.
bool istag(int t, bool deflt);
// Tag n of the 2048 (0..2047); out-of-range tags read false and are never set.
bool readtag(int n);
void settag(int n, bool value);

// ---------------------------------------------------------------- general data
// General data: its size comes from the game (at most 199 words; 105 before
// loading). Words at or past the loaded size read 0 and ignore writes.
class GenData {
public:
    class Ref {
    public:
        Ref(GenData& g, int i) : g_(g), i_(i) {}
        operator int32_t() const { return g_.get(i_); }
        Ref& operator=(int32_t v) { g_.set(i_, v); return *this; }
        Ref& operator=(const Ref& o) { g_.set(i_, static_cast<int32_t>(o)); return *this; }
    private:
        GenData& g_;
        int i_;
    };
    static constexpr int maxwords = 199;
    int32_t get(int i) const { return (i >= 0 && i < static_cast<int>(words.size())) ? words[i] : 0; }
    void set(int i, int32_t v) { if (i >= 0 && i < static_cast<int>(words.size())) words[i] = v; }
    Ref operator[](int i) { return Ref(*this, i); }
    int32_t operator[](int i) const { return get(i); }
    int size() const { return static_cast<int>(words.size()); }
    void resize(int n) { words.assign(n < 0 ? 0 : n, 0); }
    std::vector<int32_t> words;
};

// Well-known general-data words.
namespace genword {
constexpr int titlebackdrop = 1, titlemusic = 2, maxtextbox = 39, newgamescript = 41,
              gameoverscript = 42, suspend = 44, cameramode = 45, cameraarg1 = 46,
              cameraarg2 = 47, cameraarg3 = 48, cameraarg4 = 49, fullscreenpic = 50,
              loadgamescript = 57, fullscreenpic2 = 58, joyconfigured = 60,
              masterpal = 78, version = 95, startgold = 96, options = 101,
              startx = 102, starty = 103, startmap = 104, sfxaccept = 173,
              sfxcancel = 174, sfxcursor = 175, sfxtext = 176;
}
// Map header words (gmap), as the ".map" record holds them.
namespace mapword {
constexpr int tileset = 0, music = 1, minimap = 2, save = 3, nameframes = 4, edge = 5,
              outside = 6, autorun = 7, autorunarg = 8, harmdamage = 9, harmflash = 10,
              footoffset = 11, afterbattle = 12, insteadofbattle = 13, eachstep = 14,
              keypress = 15, draworder = 16, npcstate = 17, tilestate = 18, layers = 19;
}
// Suspend bits (gen 44).
namespace suspendbit {
constexpr int npcs = 0, player = 1, npcwalls = 2, herowalls = 3, npcwallsonly = 4,
              trail = 5, randomenemies = 6, boxadvance = 7, overlay = 8, mapmusic = 9;
}
// Option bits (gen 101).
namespace optionbit {
constexpr int pausespell = 0, caterpillar = 1, nohpheal = 2, nomprefill = 3, innskipdead = 4,
              teammenu = 5, noreadymeter = 6, nohpmeter = 7, nodebugkeys = 8,
              altlevelup = 9, retrigger = 10, skiptitle = 11, skipload = 12,
              pauseanymenu = 13, nobattlepointer = 14;
}
bool genbit(int word, int bit);

// ---------------------------------------------------------------- records
struct InventorySlot {
    int32_t used = 0;
    int32_t item = 0;   // 0-based record of the item lump
    int32_t count = 0;
    std::string text;   // 11 characters shown in menus
};

struct NpcInstance {
    int32_t x = 0, y = 0;
    int32_t stepx = 0, stepy = 0; // positive moves left / up
    int32_t id = 0;               // definition + 1; 0 none; negative hidden
    int32_t facing = 0;
    int32_t walk = 0;
    int32_t extra1 = 0, extra2 = 0;
};

struct ScriptTimer {
    int32_t count = 0, speed = 0, ticks = 0, trigger = 0, flags = 0, textslot = 0;
};

struct ScriptString {
    std::string text;
    int32_t x = 0, y = 0, foreground = 0, background = 0, flags = 0;
};

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

// ---------------------------------------------------------------- global arrays
constexpr int partysize = 41;   // party slots 0..40; 0..3 active
constexpr int maxheroes = 60;   // hero numbers for herotags
constexpr int inventorysize = 198;
constexpr int npcinstances = 300;
constexpr int npcdefcount = 36;
constexpr int npcdefwords = 15;

// The words of a hero's two statistic blocks (current, maximum). Words 12
// to 16 mean one thing in the current block and another in the maximum.
namespace statword {
constexpr int hp = 0, mp = 1, attack = 2, aim = 3, defence = 4, dodge = 5, magic = 6, will = 7,
              speed = 8, counter = 9, focus = 10, extrahits = 11,
              level = 12, levelsgained = 12,            // current / maximum
              weaponpicture = 13, weaponpalette = 13,   // current / maximum
              battlepicture = 14, walkpicture = 14,
              battlepalette = 15, walkpalette = 15,
              defaultweapon = 16;
}

struct HeroStats {
    std::array<int32_t, 17> cur{};
    std::array<int32_t, 17> max{};
};

extern GenData gen;
extern std::array<int32_t, 21> gmap;
extern std::array<int32_t, 128> tags;
extern std::array<int32_t, 1025> globals;
extern std::array<int32_t, partysize> partyslots;
extern std::array<std::string, partysize> heronames;
extern std::array<HeroStats, partysize> herostats;
extern std::array<std::array<int32_t, 2>, partysize> heroexp;
extern std::array<std::array<int32_t, 8>, partysize> levelmp;
extern std::array<std::array<int32_t, 6>, partysize> battlemenus;
extern std::array<std::array<std::array<int32_t, 24>, 4>, partysize> spelllists;
extern std::array<std::array<int32_t, 5>, partysize> equipment;
extern std::array<std::array<int32_t, 5>, partysize> herobits;
extern std::array<int32_t, 4> lockedslots;
// Shop stock kept by a saved game: shop 0..99, entry 0..49.
constexpr int shopcount = 100, shopstockentries = 50;
extern std::array<std::array<int32_t, shopstockentries>, shopcount> shopstock;
extern std::array<std::array<int32_t, 4>, maxheroes> herotags;
extern std::array<std::array<int32_t, 4>, 256> itemtags;
extern std::array<InventorySlot, inventorysize> inventory;
extern std::array<int32_t, 16> trailx, traily, trailz, traildir;
extern std::array<int32_t, 4> stepx, stepy, walkspeed, walkframe;
extern std::array<int32_t, 22> vehiclestate;
extern std::array<int32_t, 48003> maptiles;
extern std::array<int32_t, 16003> mappass;
extern std::array<std::array<int32_t, npcdefwords>, npcdefcount> npcdefs;
extern std::array<NpcInstance, npcinstances + 1> npcs;
extern std::array<int32_t, 41> tileanimdefs;
extern std::array<std::array<int32_t, 2>, 3> tileanimstate; // [offset, step, wait][pattern]
extern std::array<ScriptTimer, 16> timers;
extern std::array<ScriptString, 32> scripttexts;
extern std::array<int32_t, 21> ctrl;
extern std::array<int32_t, 21> ctrlmap;
extern std::array<int32_t, 15> joycal;
extern std::array<int32_t, 3> joypresent;
extern std::array<Rgb, 256> masterpalette;
extern std::array<int32_t, 48> uilook;       // interface colours
extern std::array<std::array<int32_t, 2>, 56> charmap;
extern std::array<int32_t, 449> walkpalettes;
extern std::array<int32_t, 16385> scratch;
extern std::array<int32_t, 1025> fonttable;

// Scalars.
extern int drawpage, vispage;
extern int frameperiod;      // ms, 80 at start
extern int musicvolume;
extern int32_t gold;
extern int32_t camerax, cameray;
extern bool gameover;
extern int quittotitle;      // 0, 1 quit to title, 2 a script ended the game
extern int topscript;        // -1 none

// Formation-set frequencies (255 entries): the frequency of set f is entry
// f - 1 (foe-map value 0 means no set). Filled by start-up.
extern std::array<int32_t, 255> formationsetfreq;

// Allocates (clears) every array above with its bounds; gen gets 105 words.
void allocatestate();
