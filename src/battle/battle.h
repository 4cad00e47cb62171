// The battle rules, one group of procedures per phase of a fight. None of
// them draws: the battle screen calls them and shows what they leave in the
// Battle record (see src/battle/README.md).
#pragma once

#include "battle/battlestate.h"
#include "state/random.h"

#include <array>

// ---------------------------------------------------------------- set-up (setup.cpp)
// Builds a fight against formation n from the party and the game's records.
// now is the battle clock in seconds (the platform clock, or a virtual one).
void setupbattle(Battle& b, int formation, double now);
// Fills enemy slot s (battler s + 4) from formation word 4s.
void loadenemyintoslot(Battle& b, int s);
// Marks the inventory slots whose item performs an attack in battle.
void buildusableitems(Battle& b);

// ---------------------------------------------------------------- gauge and statuses (gauge.cpp)
// One frame of the time gauge: delays, poison and regeneration, ready meters,
// and once a second the stun and mute clocks.
void runtimegauge(Battle& b);
// Poison (amount > 0) or regeneration (amount < 0) on fighter f.
void statushit(Battle& b, int f, int32_t amount);
bool timefrozen(const Battle& b);

// ---------------------------------------------------------------- attack resolution (resolve.cpp, applyhit.cpp)
// What a hit reads from the attack itself, read once for all the hits of an
// attack: its bits, and the words that choose the formula's sources.
struct HitPlan {
    uint64_t low = 0;    // bits 0-63 from words 20-23
    uint32_t high = 0;   // bits 64-95 from words 65-66
    int32_t style = 0, aimstyle = 0, base = 0, defstat = 0, targetstat = 0, extradamage = 0;
    int32_t when1 = 0, when2 = 0;   // the moments of the two tag rules
    // Worked out from those once: the stats of the hit test and the scale of
    // the dodge; the attacker's stat that the damage starts from (-1 when the
    // source is not one of its stats) and the target's defence stat; the
    // damage style's factors; the element and type bits as 8-bit masks.
    int accstat = 0, dodgestat = 0, attackstat = -1, defencestat = 0;
    double dodgescale = 0.25, ma = 1.0, md = 0.5;
    uint32_t elements = 0, typebonus = 0, failstrong = 0, failtype = 0;
    bool elementsortypes = false;    // any of those four set
    bool anyrule = false;            // a tag rule at one of the moments of a hit
    bool aroundhit = false;          // that, erased rewards, the party's flight or stealing
    bool plain = false;              // none of the rare bits and styles (see resolve.cpp)
    // The ranges a hit draws from, each kept for the value it was made for:
    // the hits of an attack mostly draw from the same few, and making one
    // costs more than the draw.
    struct RangeMemo {
        int64_t key = INT64_MIN;     // no int32_t value
        RandomRange range;
    };
    mutable RangeMemo aimrange, dodgerange, spreadrange;
    explicit HitPlan(const Attack& A);
    bool bit(int b) const { return b < 64 ? (low >> b) & 1 : (high >> (b - 64)) & 1; }

private:
    template <typename Words> void read(Words word);   // word(i): word i of the record
};
// One hit of the attack in progress (b.attack) by a on t; true when it hit.
// The second form takes the plan of b.attack, made once for many hits.
bool resolvehit(Battle& b, int a, int t);
bool resolvehit(Battle& b, int a, int t, const HitPlan& plan);
// The whole step of one inflict command: tag rules, the hit, stealing,
// spawning, costs on the first target, item and level-MP uses, retargeting.
void applyhit(Battle& b, int a, int t);
void applyhit(Battle& b, int a, int t, const HitPlan& plan);
bool stealattempt(Battle& b, int a, int t);
void tagrule(const Attack& atk, int when);
int32_t focuscost(int32_t cost, int32_t focus);
// The rule half of building an attack's animation: loads the attack in
// progress, drops invisible targets, sets the element flags and the number of
// hits. Returns false when the attack ended at once (no target left).
bool beginattack(Battle& b);
// After the last command of the attack: caption, deaths, queue, chains.
void endattack(Battle& b, int attacker);
// Plays the attack in progress without a screen: every hit on every target.
void playattackheadless(Battle& b);
// Number of entries of a fighter's target list.
inline int targetcount(const Battle& b, int f)
{
    if (!isfighter(f)) return 0;
    int n = 0;
    while (n < 12 && b.targets[static_cast<size_t>(f)][static_cast<size_t>(n)] >= 0) ++n;
    return n;
}

// ---------------------------------------------------------------- enemies and targets (enemyai.cpp, targeting.cpp)
void chooseenemyaction(Battle& b, int e);
bool canbehit(const Battle& b, int t);
bool isvalidtarget(const Battle& b, int a, int t);
int countpresentenemies(const Battle& b);
void pickonetarget(Battle& b, int a, const Attack& atk);
void pickeverytarget(Battle& b, int a, const Attack& atk);
void autotarget(Battle& b, int a, const Attack& atk);
void cleartargets(Battle& b, int a);
// The hero's target cursor: which fighters the attack may pick (targetMask),
// the first cursor place; b.targeting is false when there is none.
void settargetmask(Battle& b, int h, const Attack& atk);
// The nearest fighter in the mask strictly on the given side (0 up, 1 right,
// 2 down, 3 left) of fighter from, on that axis; a tie goes to the lower
// index; -1 when there is none.
int nearesttarget(const Battle& b, int from, int direction);
// Confirms the cursor's fighter and every selected one as h's targets.
void confirmtargets(Battle& b, int h);
// The controls pressed this frame, for the target cursor.
struct TargetControls {
    bool up = false, down = false, left = false, right = false, use = false, cancel = false;
};
// One frame of hero h's target selection (after settargetmask): cancel drops
// the queued attack; the cursor moves by the mode; use confirms.
void runtargetselection(Battle& b, int h, TargetControls c);

// ---------------------------------------------------------------- death and spawning (death.cpp)
void startdying(Battle& b, int f);
// Start dying, the boss check, then the enemy and hero passes.
void deathprocessing(Battle& b);
// The boss check and the enemy and hero passes (the end of an attack).
void deathpasses(Battle& b);
void bosscheck(Battle& b);
void fallen(Battle& b, int f);
// The enemy half of the death processing: fallen for 4-11; returns how many
// count as beaten (empty slots too), less those spawned meanwhile.
int enemypass(Battle& b);
// An enemy slot that holds an enemy (its formation word is set).
bool occupiedslot(const Battle& b, int f);
// Brings enemy w - 1 into free slots n times; returns how many came.
int spawnenemies(Battle& b, int w, int n);
void spawnonhit(Battle& b, int t);

// ---------------------------------------------------------------- fleeing (flee.cpp)
// The run counter's rules for one frame; run = the run control, menu = the
// menu control pressed this frame.
void runaway(Battle& b, bool menupressed, bool runheld);

// ---------------------------------------------------------------- rewards and levels (rewards.cpp)
void collectrewards(Battle& b, int f);
// Gold, the experience split and level-ups; the end screens follow.
void victory(Battle& b);
void giveexperience(int slot, int32_t amount);
// b may be null outside battle.
void applylevelgains(int slot, bool forget, Battle* b);
// Adds found-items entry i to the inventory (the end screen shows it then).
void takefounditem(Battle& b, int i);
// Spells learned by the last award: bit hero * 96 + list * 24 + slot (heroes 0-4).
extern std::array<int32_t, 30> learnedspells;
bool learnedspell(int slot, int list, int spell);

// ---------------------------------------------------------------- hero commands (commands.cpp)
// Queues attack (number + 1) for hero h with delay max(word 16, 1); the
// caller picks targets next.
void queueheroattack(Battle& b, int h, int attackplusone);
// Queues attack (number + 1) for hero h on the given targets (an empty list
// aims automatically), uses the turn and closes the menu.
void herocommand(Battle& b, int h, int attackplusone, const std::vector<int>& targets);
bool canusespell(Battle& b, int spell, int h, int listtype, int level);

// ---------------------------------------------------------------- the frame and the exit (frame.cpp, exit.cpp)
struct BattleFrameInput {
    bool menu = false;       // the menu control pressed this frame
    bool run = false;        // the run control held
    bool key62 = false, key63 = false, key87 = false;   // the debug keys pressed
    // Ticks the script timers in battle mode, once, at the exit tests of a
    // frame the battle has not already left; true when a timer with its
    // end-battle flag has run out. Null: no timers.
    bool (*ticktimers)(int mode) = nullptr;
    double now = 0;          // the battle clock in seconds
};
// The rule steps of one battle frame. The animation steps call
// b.buildanimation / b.stepanimation when set (the screen), else the attack
// plays at once. Returns false once the battle has exited.
bool battleframe(Battle& b, const BattleFrameInput& in);
// Dying counters, fleeing enemies and movement of battlers 0-23.
void updatesprites(Battle& b);
// Ends the battle: HP and MP back to the party, the result, lastbattle.
void exitbattle(Battle& b, int result);
