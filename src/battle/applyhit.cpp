// Around each hit of an attack: tag rules, stealing, erased rewards, the
// party's flight, spawning, costs on the first target, item and level-MP
// uses, retargeting; the start and end of an attack and its chains.
#include "battle/battle.h"
#include "battle/battlerecords.h"

#include "world/levels.h"
#include "util/arith.h"
#include "state/gamestate.h"
#include "state/random.h"
#include "data/records.h"
#include "util/debuglog.h"
#include "world/inventory.h"

#include <algorithm>
#include <cmath>

namespace {

int draw(int n) { return randomwhole(n); }

bool validitemnumber(int item) { return item >= 0 && item < itemcount; }

// Whether one more of the item fits in the inventory.
bool roomfor(int item)
{
    for (const InventorySlot& s : inventory)
        if (!s.used || (s.item == item && s.count < maxstack)) return true;
    return false;
}

void showcaption(Battle& b, const std::string& text, int frames)
{
    b.caption = text;
    b.captiontime = frames;
    b.captiondelay = 0;
}

bool cannotrun(const Battle& b)
{
    for (int f = firstenemy; f < fighters; ++f)
        if (b.stats.cur(f, bstat::hp) > 0 && b.sprite[static_cast<size_t>(f)].v && enemybit(b, f, fbit::noflee)) return true;
    return false;
}

// Fewer than eight enemies at 0 HP: one that is not ends the look.
bool enemyleft(const Battle& b)
{
    for (int f = firstenemy; f < fighters; ++f)
        if (b.stats.cur(f, bstat::hp) != 0) return true;
    return false;
}

void paycosts(Battle& b, int a)
{
    const Attack& A = b.attack;
    BattleStats& st = b.stats;
    const int32_t mp = A.word(atkword::mpcost), hp = A.word(atkword::hpcost), cost = A.word(atkword::goldcost);
    if (mp > 0) st.cur(a, bstat::mp) = std::max(st.cur(a, bstat::mp) - focuscost(mp, st.cur(a, bstat::focus)), 0);
    if (hp > 0) {
        st.cur(a, bstat::hp) = std::max(st.cur(a, bstat::hp) - hp, 0);
        harmat(b, a, std::to_string(hp));
    }
    if (cost > 0) {
        gold = std::clamp<int32_t>(std::max(gold - cost, 0), 0, 1000000000);
        harmat(b, a, std::to_string(cost) + "$");
    }
    for (int c = 0; c < 3; ++c) {
        const int item = A.word(atkword::itemcost + 2 * c) - 1;
        const int count = A.word(atkword::itemcost + 2 * c + 1);
        if (item < 0 || !validitemnumber(item)) continue;   // logged when the attack was read
        if (count > 0) removeitem(item, count);
        else if (count < 0) additem(item, -count);
    }
}

// One use of the level-MP spell or the consumable item the hero is using.
void spenduse(Battle& b, int a)
{
    if (!isherosprite(a)) return;
    const size_t ai = static_cast<size_t>(a);
    const int level = b.levelMPInUse[ai] - 1;
    if (level >= 0) {
        if (level < 8) {
            int32_t& uses = levelmp[ai][static_cast<size_t>(level)];
            uses = std::max(uses - 1, 0);
        }
        b.levelMPInUse[ai] = 0;
    }
    const int slot = b.itemInUse[ai];
    if (slot >= 0) {
        if (slot < inventorysize) {
            InventorySlot& s = inventory[static_cast<size_t>(slot)];
            if (s.used) {
                s.count -= 1;
                if (s.count <= 0) {
                    s.used = 0;
                    s.item = 0;
                    s.count = 0;
                    b.usableItems.set(0, slot, false);
                }
                rebuildslottext(slot);
            }
        }
        b.itemInUse[ai] = -1;
    }
}

} // namespace

void tagrule(const Attack& atk, int when)
{
    // Most attacks have no rule for this moment: a quick look at both first.
    if (atk.word(atkword::tagrule1 + 1) != when && atk.word(atkword::tagrule2 + 1) != when) return;
    for (int at : {atkword::tagrule1, atkword::tagrule2}) {
        const int32_t rulewhen = atk.word(at + 1);
        if (rulewhen == 0 || rulewhen != when) continue;
        const int32_t tag = atk.word(at), cond = atk.word(at + 2);
        if (cond != 0 && readtag(std::abs(cond)) != (cond > 0)) continue;
        settag(std::abs(tag), tag >= 0);
    }
}

bool stealattempt(Battle& b, int a, int t)
{
    if (!isherosprite(a) || !occupiedslot(b, t) || !b.attack.bit(atkbit::steal)) return false;
    int32_t& left = enemyword(b, t, enemyw::stealtimes);
    if (left < 0) {
        showcaption(b, b.captions.hasnothing, 40);
        return false;
    }
    int item = -1;
    if (draw(100) < enemyword(b, t, enemyw::stealchance)) item = enemyword(b, t, enemyw::stealitem);
    else if (draw(100) < enemyword(b, t, enemyw::rarestealchance)) item = enemyword(b, t, enemyw::rarestealitem);
    if (item >= 0 && !validitemnumber(item)) {
        debuglog("enemy in slot " + std::to_string(t - firstenemy) + ": steal item " + std::to_string(item) + " out of range");
        item = -1;
    }
    // A full inventory keeps the enemy's item where it is.
    if (item >= 0 && roomfor(item)) {
        additem(item, 1);
        if (left == 0) left = -1;
        const auto& rec = battleitem(b, item);
        showcaption(b, b.captions.stole + " " + readwidetext(rec.data(), static_cast<int>(rec.size()), 0, 8, 0), 40);
        return true;
    }
    showcaption(b, b.captions.cannotsteal + " ", 40);
    return false;
}

void applyhit(Battle& b, int a, int t) { applyhit(b, a, t, HitPlan(b.attack)); }

void applyhit(Battle& b, int a, int t, const HitPlan& plan)
{
    if (!isfighter(a) || !isfighter(t)) return;
    const Attack& A = b.attack;
    const HitPlan& word = plan;
    auto rules = [&](int when) { if (plan.anyrule && (plan.when1 == when || plan.when2 == when)) tagrule(A, when); };
    // Most attacks have none of the steps around the hit itself.
    if (!plan.aroundhit) {
        resolvehit(b, a, t, plan);
    } else {
        rules(1);
        if (resolvehit(b, a, t, plan)) {
            if (word.bit(atkbit::eraserewards) && occupiedslot(b, t))
                for (int w : {enemyw::gold, enemyw::experience, enemyw::dropchance, enemyw::raredropchance}) enemyword(b, t, w) = 0;
            if (word.bit(atkbit::partyflees)) {
                if (cannotrun(b)) b.cannotruntimer = 10;
                else b.fleecounter = 1;
            }
            rules(2);
            if (b.stats.cur(t, bstat::hp) == 0) rules(4);
            if (word.bit(atkbit::steal) && stealattempt(b, a, t)) buildusableitems(b);
        } else {
            rules(3);
        }
    }
    // startdying does nothing for one already dying: looked at here, so that
    // the later hits on a fallen target cost no call.
    if (b.stats.cur(t, bstat::hp) == 0 && b.dying[static_cast<size_t>(t)] == 0) startdying(b, t);
    if (b.stats.cur(t, bstat::hp) > 0) {
        b.sprite[static_cast<size_t>(t)].v = 1;
        b.dying[static_cast<size_t>(t)] = 0;
    }
    if (isenemysprite(t)) spawnonhit(b, t);
    if (b.firsttarget) {
        b.firsttarget = false;
        paycosts(b, a);
    }
    spenduse(b, a);
    bool heroleft = false;
    for (int f = 0; f < herofighters; ++f) heroleft = heroleft || b.stats.cur(f, bstat::hp) > 0;
    if (!heroleft) b.attacker = -1;
    if (b.stats.cur(t, bstat::hp) == 0 && enemyleft(b) && b.attacker >= 0) autotarget(b, a, A);
}

bool beginattack(Battle& b)
{
    const int a = b.attacker;
    if (!isfighter(a)) return false;
    b.attack = battleattack(b, b.attackid);
    b.firsttarget = true;
    b.animationbuilt = true;
    if (!b.attack.valid()) {
        b.attacker = -1;
        return false;
    }
    const int cls = b.attack.word(atkword::targetclass);
    auto& list = b.targets[static_cast<size_t>(a)];
    if (cls != 4 && cls != 10) {
        int n = 0;
        for (int k = 0; k < 12; ++k) {
            int t = list[static_cast<size_t>(k)];
            if (t < 0) break;
            if (isfighter(t) && b.sprite[static_cast<size_t>(t)].v) list[static_cast<size_t>(n++)] = t;
        }
        for (int k = n; k < 12; ++k) list[static_cast<size_t>(k)] = -1;
    }
    if (targetcount(b, a) == 0) {
        // Nothing to hit: no effect and no cost, but the fallen are still
        // counted, so that a party that is down loses here.
        b.attacker = -1;
        deathpasses(b);
        return false;
    }
    // Elements 0-7 are bits 5-12 of the first bit word.
    const uint32_t elements = (static_cast<uint32_t>(b.attack.word(atkword::bits)) >> atkbit::element0) & 0xff;
    static_assert(atkbit::element0 + 8 <= 16);
    for (int k = 0; k < 8; ++k) b.elements[static_cast<size_t>(k + 1)] = (elements >> k) & 1;
    b.elements[0] = elements == 0;
    const int32_t base = b.attack.word(atkword::hits);
    if (b.attack.bit(atkbit::exacthits)) b.hits = base;
    else b.hits = draw(std::max(b.stats.cur(a, bstat::extrahits), 0) + 1) + base;
    return true;
}

void endattack(Battle& b, int attacker)
{
    const Attack& first = b.attack;   // the next attack is loaded only when it starts
    if (first.word(atkword::captiontime) == 0) {
        b.caption.clear();
        b.captiontime = 0;
    }
    deathpasses(b);
    b.queue.discardto(b.queuebase);

    if (!isfighter(attacker)) return;
    const int32_t chain = first.word(atkword::chain);
    if (chain <= 0 || draw(100) >= first.word(atkword::chainchance) || b.stats.cur(attacker, bstat::hp) <= 0) return;
    const Attack& next = battleattack(b, chain - 1);
    if (!next.valid()) return;
    const size_t ai = static_cast<size_t>(attacker);
    if (next.word(atkword::delay) < 1) {
        b.attacker = attacker;
        b.attackid = next.id;
        b.animationbuilt = false;
        b.queuedAttack[ai] = 0;
    } else {
        b.queuedAttack[ai] = chain;
        b.delay[ai] = next.word(atkword::delay);
    }
    if (enemyleft(b) && (next.word(atkword::targetsetting) != first.word(atkword::targetsetting) ||
                               next.word(atkword::targetclass) != first.word(atkword::targetclass)))
        autotarget(b, attacker, next);
}

void playattackheadless(Battle& b)
{
    const int a = b.attacker;
    if (!isfighter(a)) return;
    // The targets as they were when the attack started, as the built
    // commands of an animation would hold them.
    const auto list = b.targets[static_cast<size_t>(a)];
    const int n = targetcount(b, a);
    // The animation stops adding hits when its queue is nearly full, and each
    // hit takes at least two entries (inflict and the target) for every
    // target: played at once, an attack lands no more hits than that either,
    // so that tens of thousands of hits on a dozen targets stay bounded.
    const int most = (AnimQueue::capacity - AnimQueue::endreserve) / (2 * std::max(n, 1));
    if (b.hits > most) {
        debuglog("attack " + std::to_string(b.attack.id) + ": " + std::to_string(b.hits) + " hits cut to " +
                 std::to_string(most));
        b.hits = most;
    }
    // Nothing a hit does changes the attack in progress: its plan serves them all.
    const HitPlan plan(b.attack);
    for (int hit = 0; hit < b.hits && b.attacker == a; ++hit)
        for (int k = 0; k < n && b.attacker == a; ++k) applyhit(b, a, list[static_cast<size_t>(k)], plan);
    b.attacker = -1;
    endattack(b, a);
}
