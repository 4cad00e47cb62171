// Rewards: each fallen enemy's gold, experience and drops; at victory the
// gold, the experience shared among the standing heroes, level-ups with their
// stat growth, level MP and spells learned.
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
#include <climits>
#include <cmath>

// Rewards build up in the Battle as enemies fall, through collectrewards, and reach the party's
// gold and heroes only when victory pays them out. victory zeroes the gain counters, then runs
// giveexperience, which raises levels and leaves the number gained in max[12], then
// applylevelgains, which turns that number into stats and spells; the order matters. This table
// holds one bit for each spell place just learned, 16 bits to a word, so 30 words make five blocks
// of 96.
std::array<int32_t, 30> learnedspells{};

namespace {
constexpr int32_t goldcap = 1000000000, expcap = 1000000;

int draw(int n) { return randomwhole(n); }

// The sum is made in 64 bits, so it is clamped before it can overflow, and a negative amount stops
// at zero.
int32_t addcapped(int32_t a, int64_t b, int32_t cap) { return static_cast<int32_t>(std::clamp<int64_t>(a + b, 0, cap)); }

void setlearned(int slot, int list, int spell)
{
    // Slots from 4 up share the fifth block. Slot 2, list 1, spell 5 gives 192 + 24 + 5 = 221,
    // which is bit 13 of word 13. learnedspell has to use the same sum.
    const int bit = std::min(slot, 4) * 96 + list * 24 + spell;
    int32_t& w = learnedspells[static_cast<size_t>(bit / 16)];
    w |= 1 << (bit % 16);
}

void founditem(Battle& b, int item)
{
    for (FoundItem& f : b.founditems) {
        // Places fill from the front, so the first empty one ends the search: the item cannot be
        // further on. When every place holds a different item, this one is not recorded.
        if (f.count == 0) {
            f = FoundItem{item, 1};
            return;
        }
        if (f.item == item) {
            ++f.count;
            return;
        }
    }
}
} // namespace

bool learnedspell(int slot, int list, int spell)
{
    if (slot < 0 || list < 0 || list > 3 || spell < 0 || spell > 23) return false;
    const int bit = std::min(slot, 4) * 96 + list * 24 + spell;
    return (learnedspells[static_cast<size_t>(bit / 16)] >> (bit % 16)) & 1;
}

void collectrewards(Battle& b, int f)
{
    if (!isenemysprite(f)) return;
    b.rewardgold = addcapped(b.rewardgold, enemyword(b, f, enemyw::gold), goldcap);
    b.rewardexp = addcapped(b.rewardexp, enemyword(b, f, enemyw::experience), expcap);
    int item = -1;
    // The rare drop gets its own draw only after the common one fails, so an enemy leaves one item
    // at most. Item 0 is a real item; -1 stands for no drop.
    if (draw(100) < enemyword(b, f, enemyw::dropchance)) item = enemyword(b, f, enemyw::dropitem);
    else if (draw(100) < enemyword(b, f, enemyw::raredropchance)) item = enemyword(b, f, enemyw::raredropitem);
    if (item < 0) return;
    if (item >= itemcount) {
        debuglog("enemy drop item " + std::to_string(item) + " out of range");
        return;
    }
    founditem(b, item);
}

void giveexperience(int slot, int32_t amount)
{
    if (slot < 0 || slot >= partysize) return;
    const size_t s = static_cast<size_t>(slot);
    HeroStats& h = herostats[s];
    if (partyslots[s] <= 0 || h.cur[12] >= 99) return;
    heroexp[s][0] = static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(heroexp[s][0]) + amount, INT32_MIN, INT32_MAX));
    h.max[12] = 0;
    // Word 0 is the progress within the level and word 1 what the level needs. With 90 of 100 and
    // an award of 30, one level is gained and 20 carries over towards the new need.
    while (heroexp[s][0] >= heroexp[s][1] && h.cur[12] < 99) {
        heroexp[s][0] -= heroexp[s][1];
        h.cur[12] += 1;
        h.max[12] += 1;
        heroexp[s][1] = experiencefornextlevel(h.cur[12]);
    }
}

void applylevelgains(int slot, bool forget, Battle* b)
{
    if (slot < 0 || slot >= partysize) return;
    const size_t s = static_cast<size_t>(slot);
    const int own = std::min(slot, 4);
    // The marks go before the early return below, so a hero who gained nothing does not still show
    // spells from an earlier award.
    for (int k = 0; k < 96; ++k) {
        const int bit = own * 96 + k;
        learnedspells[static_cast<size_t>(bit / 16)] &= ~(1 << (bit % 16));
    }
    HeroStats& h = herostats[s];
    const int gained = h.max[12];
    if (gained == 0 || partyslots[s] <= 0) return;
    const int level = h.cur[12];
    std::array<int32_t, herowords> r{};
    loadherorecord(r.data(), herowords, partyslots[s] - 1);
    for (int k = 0; k < 12; ++k) {
        const size_t ki = static_cast<size_t>(k);
        // Growth is the difference between two points of the curve: a hero who rose by 2 to level
        // 10 gets the value at 10 less the value at 8. Whatever else raised the maximum is kept.
        int64_t grow = static_cast<int64_t>(statatlevel(level, r[23 + 2 * ki], r[24 + 2 * ki])) -
                       statatlevel(level - gained, r[23 + 2 * ki], r[24 + 2 * ki]);
        if (genbit(genword::options, optionbit::altlevelup)) {
            // Equipment bonuses come again with every level-up under this rule.
            for (int place = 0; place < 5; ++place) {
                // Equipment is stored plus one, so an empty place becomes -1 and is skipped.
                const int item = equipment[s][static_cast<size_t>(place)] - 1;
                if (item < 0 || item >= itemcount) continue;
                std::array<int32_t, itemwords> w{};
                loaditemrecord(w.data(), itemwords, item);
                grow += w[54 + ki];
            }
        }
        h.max[ki] = static_cast<int32_t>(std::clamp<int64_t>(h.max[ki] + grow, INT32_MIN, INT32_MAX));
        if (genbit(genword::options, optionbit::altlevelup) && gen[genword::statcaps + k] > 0) h.cur[ki] = std::min(h.cur[ki], static_cast<int32_t>(gen[genword::statcaps + k]));
    }
    // b may be null, and heroes beyond the fighting slots have no battle stats to update.
    const bool inbattle = b && slot < herofighters;
    if (!genbit(genword::options, optionbit::nohpheal)) {
        h.cur[0] = h.max[0];
        if (inbattle) b->stats.cur(slot, bstat::hp) = b->stats.max(slot, bstat::hp) = h.max[0];
    }
    if (!genbit(genword::options, optionbit::nomprefill)) {
        h.cur[1] = h.max[1];
        if (inbattle) b->stats.cur(slot, bstat::mp) = b->stats.max(slot, bstat::mp) = h.max[1];
        recomputelevelmp(slot, level);
    }
    for (size_t k = 2; k < 12; ++k) h.cur[k] = h.max[k];
    for (int j = 0; j < 4; ++j) {
        for (int k = 0; k < 24; ++k) {
            const int32_t spell = r[static_cast<size_t>(47 + 48 * j + 2 * k)], m = r[static_cast<size_t>(48 + 48 * j + 2 * k)];
            int32_t& have = spelllists[s][static_cast<size_t>(j)][static_cast<size_t>(k)];
            // m is the learning level plus one: m = 6 teaches at level 5, and 0 teaches nothing.
            // Only an empty place is filled, so a spell already there stays.
            if (have == 0 && spell > 0 && m > 0 && level >= m - 1) {
                have = spell;
                setlearned(slot, j, k);
            }
            if (forget && have == spell && level < m - 1) have = 0;
        }
    }
}

void victory(Battle& b)
{
    b.goldawarded = b.rewardgold;
    gold = addcapped(gold, b.rewardgold, goldcap);
    int standing = 0;
    for (int h = 0; h < herofighters; ++h)
        if (partyslots[static_cast<size_t>(h)] > 0 && b.stats.cur(h, bstat::hp) > 0) ++standing;
    // With nobody standing the division is avoided. 300 experience among 3 heroes awards 100 each.
    b.expaward = standing > 0 ? roundhalfeven(static_cast<double>(b.rewardexp) / standing) : 0;
    // Every slot starts the award with no levels gained, so that a hero who
    // gets nothing this time is not grown again by the last award.
    for (int h = 0; h < herofighters; ++h) herostats[static_cast<size_t>(h)].max[12] = 0;
    for (int h = 0; h < herofighters; ++h)
        if (b.stats.cur(h, bstat::hp) > 0) giveexperience(h, b.expaward);
    // Each fighting slot goes through here, even with no level gained, so that its old spell marks
    // are cleared.
    for (int h = 0; h < herofighters; ++h) applylevelgains(h, false, &b);
    b.rewardsgiven = true;
    b.endscreen = 1;
}

void takefounditem(Battle& b, int i)
{
    if (i < 0 || i >= static_cast<int>(b.founditems.size())) return;
    const FoundItem& f = b.founditems[static_cast<size_t>(i)];
    // The entry stays in the list, so a second call for the same place adds the items again.
    if (f.count > 0) additem(f.item, f.count);
}
