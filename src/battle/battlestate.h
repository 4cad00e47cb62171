// The state of one battle: the fighter table (four heroes, eight enemy slots),
// the effect and weapon sprites, the stats, gauges, queued actions and the
// battle-wide counters. One Battle lives for one fight; every rule is a
// procedure that changes it in place (see src/battle/README.md).
#pragma once

#include "battle/animqueue.h"
#include "battle/attack.h"
#include "util/shorttext.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// Battler indices: 0-3 heroes, 4-11 enemy formation slots, 12-23 effect
// sprites, 24 the weapon of an attacking hero. Only 0-11 fight.
constexpr int herofighters = 4, enemyslots = 8, fighters = 12, battlers = 25;
constexpr int firstenemy = 4, firsteffect = 12, weaponsprite = 24;
inline bool isherosprite(int b) { return b >= 0 && b < firstenemy; }
inline bool isenemysprite(int b) { return b >= firstenemy && b < fighters; }
inline bool iseffectsprite(int b) { return b >= firsteffect && b < weaponsprite; }
inline bool isweaponsprite(int b) { return b == weaponsprite; }
inline bool isfighter(int b) { return b >= 0 && b < fighters; }

struct BattlerSprite {
    int32_t homeX = 0, homeY = 0;
    int32_t x = 0, y = 0, z = 0;
    int32_t width = 0, height = 0;
    int32_t d = 0;                        // non-zero: drawn mirrored
    int32_t moveX = 0, moveY = 0, moveZ = 0;
    int32_t stepX = 0, stepY = 0, stepZ = 0;
    int32_t v = 0;                        // visible and targetable
    int32_t untargetable = 0;             // enemies: hero attacks cannot pick it
    int32_t ignoredForVictory = 0;        // enemies: counts as beaten while alive
};

// Stat entries of a fighter.
namespace bstat {
constexpr int hp = 0, mp = 1, attack = 2, aim = 3, defence = 4, dodge = 5, magic = 6, will = 7,
              speed = 8, counter = 9, focus = 10, extrahits = 11, poison = 12, regen = 13,
              stun = 14, mute = 15, count = 18;
}

struct BattleStats {
    // stat[b][0][k] current, stat[b][1][k] maximum.
    std::array<std::array<std::array<int32_t, bstat::count>, 2>, fighters> stat{};
    int32_t& cur(int b, int k) { return stat[static_cast<size_t>(b)][0][static_cast<size_t>(k)]; }
    int32_t& max(int b, int k) { return stat[static_cast<size_t>(b)][1][static_cast<size_t>(k)]; }
    int32_t cur(int b, int k) const { return stat[static_cast<size_t>(b)][0][static_cast<size_t>(k)]; }
    int32_t max(int b, int k) const { return stat[static_cast<size_t>(b)][1][static_cast<size_t>(k)]; }
};

// The word a fighter floats over itself after a hit: a number, "miss", "fail".
struct HarmText {
    ShortText text;
    int32_t timer = 0, colour = 15, x = 0, y = 0;
};

// Bit-set rows of 16-bit words, as tags are stored: bit t of row r.
template <int Rows, int Bits> struct BitRows {
    static constexpr int words = (Bits + 15) / 16;
    std::array<std::array<uint16_t, words>, Rows> row{};
    bool get(int r, int b) const
    {
        if (r < 0 || r >= Rows || b < 0 || b >= Bits) return false;
        return (row[static_cast<size_t>(r)][static_cast<size_t>(b / 16)] >> (b % 16)) & 1;
    }
    void set(int r, int b, bool on)
    {
        if (r < 0 || r >= Rows || b < 0 || b >= Bits) return;
        uint16_t& w = row[static_cast<size_t>(r)][static_cast<size_t>(b / 16)];
        w = on ? static_cast<uint16_t>(w | (1u << (b % 16))) : static_cast<uint16_t>(w & ~(1u << (b % 16)));
    }
    bool empty(int r) const
    {
        if (r < 0 || r >= Rows) return true;
        for (uint16_t w : row[static_cast<size_t>(r)]) if (w) return false;
        return true;
    }
    void clear(int r) { if (r >= 0 && r < Rows) row[static_cast<size_t>(r)].fill(0); }
};

// One entry of the found-items list: item number and count (0 = free, ends the list).
struct FoundItem {
    int32_t item = 0, count = 0;
};

// What the battle ended with.
enum class BattleEnd { running, victory, fled, defeat, timer };

// The captions a battle shows, read once at entry from the game's texts.
struct BattleCaptions {
    std::string mp = "MP", gold = "Gold", exp = "Exp", cancel = "(CANCEL)", pause = "PAUSE",
                learned = " learned ", foundgold = "Found", gained = "Gained", founda = "Found a",
                found = "Found", cannotrun = "CANNOT RUN!", levelup = "Level up for",
                levelsfor = "levels for", item = "Item", miss = "miss", fail = "fail", failtype = "fail",
                hasnothing = "Has Nothing", stole = "Stole", cannotsteal = "Cannot Steal";
};

// An enemy record as a slot takes it, decoded once per fight: the words, and
// the fields of a newcomer that they give.
struct EnemyImage {
    std::array<int32_t, 161> words{};   // the record, the last word 0
    std::array<int32_t, 5> bits{};      // fighter bits 0-79, 16 to a word
    std::array<int32_t, 12> stats{};    // stats 0-11, current and maximum alike
    int32_t size = 34;                  // width and height of its picture
    int32_t untargetable = 0, ignored = 0;
    std::string name;
};

struct Battle {
    Battle()
    {
        for (auto& t : targets) t.fill(-1);
        revenge.fill(-1);
        itemInUse.fill(-1);
    }

    // ---- fighters and sprites
    std::array<BattlerSprite, battlers> sprite{};
    BattleStats stats;
    std::array<std::array<int32_t, 5>, fighters> bits{};   // fighter bits 0-79
    std::array<std::string, fighters> name;
    std::array<int32_t, fighters> readyMeter{}, ready{}, queuedAttack{}, delay{};
    std::array<std::array<int32_t, 13>, fighters> targets{};   // -1 ends the list
    std::array<int32_t, fighters> targetMask{}, selectedTargets{}, rememberedTarget{};
    std::array<int32_t, fighters> revenge{}, lastDamageTaken{}, lastDamageDealt{};
    std::array<int32_t, fighters> itemInUse{}, levelMPInUse{}, fleeing{};
    std::array<std::array<int32_t, 2>, fighters> statusTick{};
    std::array<HarmText, fighters> harm{};
    std::array<int32_t, battlers> dying{}, frame{}, palette{};
    std::array<int32_t, herofighters> walkFlag{}, lifeMeter{};
    BitRows<fighters, fighters> hurtBy;
    BitRows<24, fighters> previousTargets;     // rows 12-23: stored targets
    BitRows<herofighters, fighters> deadTargeting;
    BitRows<1, 198> usableItems;

    // ---- enemy slots: the slot's copy of its record (161 words, the last 0)
    std::array<std::array<int32_t, 161>, enemyslots> enemy{};

    // ---- the formation (40 words) and its number
    std::array<int32_t, 40> formation{};
    int formationnumber = -1;

    // ---- the attack in progress
    int attacker = -1;                 // -1 none
    int attackid = -1;                 // its attack number
    Attack attack;                     // the first attack buffer
    bool animationbuilt = false;
    bool firsttarget = false;          // costs are paid by the first inflict only
    std::array<bool, 9> elements{};    // 0 non-elemental, 1-8 elements 0-7
    int hits = 0;                      // hits of the attack in progress
    int animwait = 0;                  // the animation's wait counter
    AnimQueue queue;                   // the animation's command queue
    int queuebase = 0;                 // its depth when the battle began

    // ---- turns
    int heromenu = -1;                 // hero whose menu is open
    int enemychoosing = -1;
    bool listopen = false;             // a spell or item list is open (time may stop)
    bool targeting = false;            // target selection is running
    bool deadtargetsallowed = false;   // the running selection may pick the dead
    int targetcursor = -1;
    // How the running selection moves: by the player (spreadable or not), all
    // at once, a wandering cursor, the first target, or aimed automatically.
    enum class TargetMode { single, all, spreadable, randomcursor, first, automatic } targetmode = TargetMode::single;
    bool spreadall = false;            // a spreadable selection is spread over every candidate
    int herocursor = 0, enemycursor = firstenemy, fightercursor = 0;

    // ---- outcome and flight
    int outcome = 0;                   // 0 running, 1 enemies beaten, 2 heroes beaten
    int endscreen = 0;                 // end-screen state (the screen runs states above 0)
    int runcounter = 0, fleecounter = 0;
    int cannotruntimer = 0;
    BattleEnd end = BattleEnd::running;
    bool exited = false;
    int result = 0;                    // 1 victory or timer, 0 fled or defeated
    bool gameover = false;

    // ---- rewards
    int32_t rewardgold = 0, rewardexp = 0;
    std::array<FoundItem, 17> founditems{};
    int32_t expaward = 0;              // experience given to each living hero
    int32_t goldawarded = 0;

    // ---- clocks and switches
    double statusclock = 0;            // seconds
    double now = 0;                    // the battle clock, set each frame by the caller
    int parity = 0;
    int round = 0;                     // frames run
    bool debugdisplay = false;
    bool rewardsgiven = false;

    BattleCaptions captions;
    std::string caption;               // the caption line
    int captiontime = 0, captiondelay = 0;

    // The screen's animation and end screens; null plays attacks at once and
    // passes through the end screens, taking the found items.
    void (*buildanimation)(Battle&) = nullptr;
    void (*stepanimation)(Battle&) = nullptr;
    void (*runendscreens)(Battle&) = nullptr;
    // The screen's hero menus and target selection (after the enemies'
    // choices) and its drawing of battlers and interface (before the end
    // screens); null: no hero acts unless told, nothing is drawn.
    void (*runheromenus)(Battle&) = nullptr;
    void (*drawbattle)(Battle&) = nullptr;

    // Records read during the fight, kept so that a frame never reads one twice.
    std::unordered_map<int, Attack> attackcache;
    std::unordered_map<int, std::vector<int32_t>> itemcache;
    std::unordered_map<int, EnemyImage> enemycache;
};

// The battle running now, for the state dump (nullptr outside battle).
extern Battle* activebattle;

// What the last battle ended with, kept after it for the state dump.
struct LastBattle {
    bool any = false;
    int formation = -1;
    BattleEnd end = BattleEnd::running;
    int32_t gold = 0, exp = 0;        // gold added, experience gathered
    int32_t expeach = 0;              // experience given to each standing hero
    std::vector<FoundItem> items;
};
extern LastBattle lastbattle;

// Words of an enemy record (and of a slot's copy of it).
namespace enemyw {
constexpr int namelength = 0, stealtimes = 17, stealitem = 18, stealchance = 19, rarestealitem = 20,
              rarestealchance = 21, picture = 53, palette = 54, size = 55, gold = 56, experience = 57,
              dropitem = 58, dropchance = 59, raredropitem = 60, raredropchance = 61, stats = 62, bits = 74,
              spawndeath = 79, spawnnonelementaldeath = 80, spawnalone = 81, spawnhit = 82,
              spawnelement0 = 83, spawncount = 91, attacks = 92;
}
// Fighter bits: elements and types, then the enemy behaviour bits.
namespace fbit {
constexpr int weak0 = 0, strong0 = 8, absorb0 = 16, type0 = 24, harmedbycures = 54, turnused = 55,
              boss = 56, noflee = 57, withboss = 58, runsaway = 59, ignored = 60, untargetable = 61;
}

// Fighter bits and helpers shared by the rules.
inline bool fighterbit(const Battle& b, int f, int bit)
{
    if (!isfighter(f) || bit < 0 || bit >= 80) return false;
    return (b.bits[static_cast<size_t>(f)][static_cast<size_t>(bit / 16)] >> (bit % 16)) & 1;
}
inline bool enemybit(const Battle& b, int f, int bit) { return isenemysprite(f) && fighterbit(b, f, bit); }
inline int32_t& enemyword(Battle& b, int f, int w) { return b.enemy[static_cast<size_t>(f - firstenemy)][static_cast<size_t>(w)]; }
inline int32_t enemyword(const Battle& b, int f, int w) { return b.enemy[static_cast<size_t>(f - firstenemy)][static_cast<size_t>(w)]; }
inline bool statusinforce(const Battle& b, int f, int k) { return b.stats.cur(f, k) < b.stats.max(f, k); }
// roundhalfeven(at + size * 0.5) in whole numbers: (2 at + size) / 2 with a
// half going to the even neighbour.
inline int32_t harmcentre(int32_t at, int32_t size)
{
    const int64_t twice = 2 * static_cast<int64_t>(at) + size;
    // Rounded down, and a half taken up when that is odd.
    const int64_t c = (twice >> 1) + (twice & (twice >> 1) & 1);
    if (c != static_cast<int32_t>(c)) [[unlikely]] return c < 0 ? INT32_MIN : INT32_MAX;
    return static_cast<int32_t>(c);
}
// Fighter f's harm text starts again at its centre (f is a fighter); the
// caller writes the text.
inline void placeharm(Battle& b, int f, int colour = 15)
{
    HarmText& h = b.harm[static_cast<size_t>(f)];
    const BattlerSprite& s = b.sprite[static_cast<size_t>(f)];
    h.timer = 7;
    h.colour = colour;
    h.x = harmcentre(s.x, s.width);
    h.y = harmcentre(s.y, s.height);
}
// A fighter's centre, where its harm text floats.
inline void harmat(Battle& b, int f, std::string_view text, int colour = 15)
{
    if (!isfighter(f)) return;
    b.harm[static_cast<size_t>(f)].text.assign(text);
    placeharm(b, f, colour);
}
// Writes a hit's number into a harm text: "+" first when plus, then the digits.
inline void setharmnumber(ShortText& text, bool plus, int64_t magnitude)
{
    // At most a sign and 19 digits: they fit in the text's own room.
    static_assert(ShortText::inplace >= 20);
    char* const start = text.room();
    char* p = start;
    if (plus) *p++ = '+';
    // A hit's number has one to three digits nearly always: those are
    // written here, two at a time from a table of the pairs 00-99.
    static constexpr auto pairs = [] {
        std::array<char, 200> t{};
        for (int k = 0; k < 100; ++k) {
            t[static_cast<size_t>(2 * k)] = static_cast<char>('0' + k / 10);
            t[static_cast<size_t>(2 * k + 1)] = static_cast<char>('0' + k % 10);
        }
        return t;
    }();
    auto two = [&](uint64_t k) {
        p[0] = pairs[static_cast<size_t>(2 * k)];
        p[1] = pairs[static_cast<size_t>(2 * k + 1)];
        p += 2;
    };
    const uint64_t m = static_cast<uint64_t>(magnitude);   // a negative one is written whole below
    if (m < 10) {
        *p++ = static_cast<char>('0' + m);
    } else if (m < 100) {
        two(m);
    } else if (m < 1000) {
        *p++ = static_cast<char>('0' + m / 100);
        two(m % 100);
    } else {
        p = std::to_chars(p, start + ShortText::inplace, magnitude).ptr;
    }
    text.written(static_cast<size_t>(p - start));
}
