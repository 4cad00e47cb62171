// Entry into a fight: the heroes from the party, the enemies from the
// formation, the gauges and statuses, the boss check.
#include "battle/battle.h"
#include "battle/battlerecords.h"

#include "world/levels.h"
#include "util/arith.h"
#include "state/gamestate.h"
#include "state/random.h"
#include "state/session.h"
#include "data/font.h"
#include "data/records.h"
#include "util/debuglog.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

// A Battle is filled in a fixed order: wipe it, set the defaults that are not zero, read the
// formation, copy in heroes and enemies, then randomise the ready meters and derive what depends
// on hit points. Heroes and enemies share the same arrays, with enemies starting at firstenemy.
// loadenemyintoslot takes its enemy and position from b.formation, so a caller can change those
// words and fill a single slot of a running fight.
Battle* activebattle = nullptr;
LastBattle lastbattle;

namespace {

void readcaptions(BattleCaptions& c)
{
    c.mp = readglobaltext(1, "MP", 10);
    c.gold = readglobaltext(32, "Gold", 10);
    c.exp = readglobaltext(33, "Exp", 10);
    c.cancel = readglobaltext(51, "(CANCEL)", 10);
    c.pause = readglobaltext(54, "PAUSE", 10);
    c.learned = " " + readglobaltext(124, "learned", 10) + " ";
    c.foundgold = readglobaltext(125, "Found", 10);
    c.gained = readglobaltext(126, "Gained", 10);
    c.founda = readglobaltext(139, "Found a", 20);
    c.found = readglobaltext(141, "Found", 20);
    c.cannotrun = readglobaltext(147, "CANNOT RUN!", 20);
    c.levelup = readglobaltext(149, "Level up for", 20);
    c.levelsfor = readglobaltext(151, "levels for", 20);
    c.item = readglobaltext(34, "Item", 10);
    c.miss = readglobaltext(120, "miss", 20);
    c.fail = readglobaltext(121, "fail", 20);
    c.failtype = readglobaltext(122, "fail", 20);
    c.hasnothing = readglobaltext(111, "Has Nothing", 30);
    c.stole = readglobaltext(117, "Stole", 40);
    c.cannotsteal = readglobaltext(114, "Cannot Steal", 40);
}

// Copies a hero's lasting state into the battle arrays, so that the fight works on its own stats.
// The slot must be filled; setupbattle checks that before the call.
void setuphero(Battle& b, int i)
{
    const size_t s = static_cast<size_t>(i);
    BattlerSprite& sp = b.sprite[s];
    sp.homeX = sp.x = 240 + 8 * i;
    sp.homeY = sp.y = 82 + 20 * i;
    sp.width = 32;
    sp.height = 40;
    sp.v = 1;
    // Hero slots count up from 40 and enemy slots from 44, so four heroes fit without overlap.
    b.palette[s] = i + 40;
    const HeroStats& hs = herostats[s];
    for (int k = 0; k < 12; ++k) {
        b.stats.cur(i, k) = hs.cur[static_cast<size_t>(k)];
        b.stats.max(i, k) = hs.max[static_cast<size_t>(k)];
    }
    b.bits[s] = {herobits[s][0], herobits[s][1], herobits[s][2], herobits[s][3], herobits[s][4]};
    for (int place = 0; place < 5; ++place) {
        int item = equipment[s][static_cast<size_t>(place)] - 1;
        if (item < 0) continue;
        const auto& w = battleitem(b, item);
        // Equipment can only add bits to the hero's own, since the words are joined with OR. The
        // mask keeps the low 16 bits, so a negative word does not spread its sign into the upper
        // half.
        for (int k = 0; k < 5; ++k) b.bits[s][static_cast<size_t>(k)] |= w[static_cast<size_t>(70 + k)] & 0xffff;
    }
    b.name[s] = heronames[s];
}

} // namespace

// Marks inventory places, not item numbers, and clears the old marks first, so it can be run again
// after the inventory changes.
void buildusableitems(Battle& b)
{
    b.usableItems.clear(0);
    for (int i = 0; i < inventorysize; ++i) {
        const InventorySlot& slot = inventory[static_cast<size_t>(i)];
        if (!slot.used) continue;
        if (battleitem(b, slot.item)[47] > 0) b.usableItems.set(0, i, true);
    }
}

void loadenemyintoslot(Battle& b, int s)
{
    if (s < 0 || s >= enemyslots) return;
    const int f = s + firstenemy;
    const size_t fi = static_cast<size_t>(f);
    // Each slot takes four formation words, of which the first is the enemy number plus one and
    // the next two its position: slot 2 reads words 8, 9 and 10. A zero number returns before
    // anything is touched, so the slot keeps what it had.
    const int number = b.formation[static_cast<size_t>(4 * s)] - 1;
    if (number < 0) return;
    // The record was decoded when the fight first read it: the newcomer's
    // fields are copied from that.
    const EnemyImage& image = battleenemy(b, number);
    b.enemy[static_cast<size_t>(s)] = image.words;
    b.bits[fi] = image.bits;

    // A newcomer starts afresh, whatever the slot's last occupant left behind.
    b.dying[fi] = 0;
    b.fleeing[fi] = 0;
    b.ready[fi] = 0;
    b.readyMeter[fi] = 0;
    b.queuedAttack[fi] = 0;
    b.delay[fi] = 0;
    // -1 means nobody, because 0 is the first hero.
    b.revenge[fi] = -1;
    b.hurtBy.clear(f);
    cleartargets(b, f);

    BattlerSprite& sp = b.sprite[fi];
    sp = BattlerSprite{};
    sp.homeX = sp.x = b.formation[static_cast<size_t>(4 * s + 1)];
    sp.homeY = sp.y = b.formation[static_cast<size_t>(4 * s + 2)];
    b.palette[fi] = s + 44;
    sp.v = 1;
    sp.width = sp.height = image.size;
    sp.untargetable = image.untargetable;
    sp.ignoredForVictory = image.ignored;
    auto& stat = b.stats.stat[fi];
    // The copies below move raw bytes, so the enemy's block has to fit in one row of stats; a
    // larger one stops the build.
    static_assert(sizeof image.stats <= sizeof stat[0]);
    std::memcpy(stat[0].data(), image.stats.data(), sizeof image.stats);
    std::memcpy(stat[1].data(), image.stats.data(), sizeof image.stats);
    b.name[fi] = image.name;
}

void setupbattle(Battle& b, int formation, double now)
{
    // This discards all earlier contents, so everything else, captions included, has to come after
    // it.
    b = Battle{};
    b.queuebase = b.queue.depth();
    b.formationnumber = formation;
    readcaptions(b.captions);
    for (int f = 0; f < fighters; ++f) {
        b.itemInUse[static_cast<size_t>(f)] = -1;
        b.revenge[static_cast<size_t>(f)] = -1;
        cleartargets(b, f);
    }
    buildusableitems(b);
    for (int f = 0; f < fighters; ++f) {
        for (auto& t : b.statusTick[static_cast<size_t>(f)]) t = static_cast<int32_t>(std::floor(randomreal() * 2000));
        // Set before the fighters are loaded: setuphero copies only stats 0 to 11 and so leaves
        // these at 1000, while an enemy's own block is copied over whatever part of them it
        // covers.
        for (int k = 12; k < 18; ++k) b.stats.cur(f, k) = b.stats.max(f, k) = 1000;
    }
    b.now = now;
    b.statusclock = now;
    // A value below 1 counts as unset. The default is written into gen itself, so later readers
    // find it too.
    if (gen[genword::poisonmark] < 1) gen[genword::poisonmark] = 161;
    if (gen[genword::stunmark] < 1) gen[genword::stunmark] = 159;
    if (gen[genword::mutemark] < 1) gen[genword::mutemark] = 163;

    b.formation.fill(0);
    // A negative number never reaches readrecord. After a failure the zeros make each enemy slot
    // read as empty, so loading them does nothing.
    if (formation < 0 || !readrecord(b.formation.data(), 40, workfile("for.tmp"), 40, formation)) {
        debuglog("formation " + std::to_string(formation) + " missing: the battle is empty");
        b.formation.fill(0);
    }
    for (int i = 0; i < herofighters; ++i)
        if (partyslots[static_cast<size_t>(i)] > 0) setuphero(b, i);
    for (int s = 0; s < enemyslots; ++s) loadenemyintoslot(b, s);
    // This has to follow the loading, which sets an enemy's meter to 0. An enemy that joins later
    // does start from 0.
    for (int f = 0; f < fighters; ++f) {
        b.readyMeter[static_cast<size_t>(f)] = static_cast<int32_t>(std::floor(randomreal() * 500));
        b.targets[static_cast<size_t>(f)][12] = -1;
    }
    for (int e = firsteffect; e < weaponsprite; ++e) b.sprite[static_cast<size_t>(e)].width = b.sprite[static_cast<size_t>(e)].height = 50;
    for (int i = 0; i < herofighters; ++i) {
        if (partyslots[static_cast<size_t>(i)] <= 0) continue;
        const int32_t hp = b.stats.cur(i, bstat::hp), maxhp = b.stats.max(i, bstat::hp);
        // Dividing by 5.0 keeps the fraction: with a maximum of 52 the limit is 10.4, so 10 hit
        // points count as low and 11 do not.
        if (hp < maxhp / 5.0) b.frame[static_cast<size_t>(i)] = 6;
        if (hp == 0) b.dying[static_cast<size_t>(i)] = 1;
        // The meter is the share of hit points on a scale of 88: 50 of 200 gives 22. A maximum of
        // zero is raised to 1 to avoid dividing by zero.
        b.lifeMeter[static_cast<size_t>(i)] = roundhalfeven(88.0 / std::max(maxhp, 1) * hp);
    }
    // Enemies that live only beside a boss die at once when the formation has none.
    bool boss = false;
    // The slots are searched before any enemy is struck down, since the boss may stand in a later
    // slot than those that depend on it. The formation word is tested to pass over empty slots.
    for (int f = firstenemy; f < fighters; ++f)
        if (b.formation[static_cast<size_t>(4 * (f - firstenemy))] > 0 && enemybit(b, f, fbit::boss)) boss = true;
    if (!boss) {
        for (int f = firstenemy; f < fighters; ++f) {
            if (b.formation[static_cast<size_t>(4 * (f - firstenemy))] > 0 && enemybit(b, f, fbit::withboss)) {
                b.stats.cur(f, bstat::hp) = 0;
                startdying(b, f);
            }
        }
    }
    // Asked last, so that the answer takes in the enemies that have just lost their hit points for
    // want of a boss.
    if (enemypass(b) > 7) b.outcome = 1;
}
