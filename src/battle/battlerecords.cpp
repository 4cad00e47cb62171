/*
 * Looks up attacks, items and enemies by number in caches held by the Battle, and reads a record
 * only when its number is not there yet. The result is stored even when the read fails, so a
 * missing record is not read again at each request. Callers get references into the caches, and a
 * later change to the stored record does not show in an entry already kept.
 */
#include "battle/battlerecords.h"

#include "state/session.h"
#include "data/records.h"
#include "util/debuglog.h"

#include <algorithm>

Attack readattack(int n)
{
    Attack a;
    if (n < 0 || n > 32767) {
        debuglog("attack " + std::to_string(n) + " does not exist");
        return a;
    }
    // At least 101 words, zero-filled, whatever record length is reported.
    std::vector<int32_t> w(static_cast<size_t>(std::max(attackrecordwords(), 101)), 0);
    // Reading the base part doubles as the test for existence; the id is set only after it
    // succeeds, so a failed read returns the untouched Attack.
    if (!readrecord(w.data(), attackbasewords, lumppath("dt6"), attackbasewords, n)) {
        debuglog("attack " + std::to_string(n) + " does not exist");
        return a;
    }
    loadattackrecord(w.data(), static_cast<int>(w.size()), n);
    a.id = n;
    a.w = std::move(w);
    // Numbers that index something are checked once here; at each hit an
    // index out of range is quietly "none".
    std::string bad;
    // Collects complaints for one log line and changes no value. A lower bound of -32768 lets
    // negative numbers pass without a message.
    auto check = [&](int word, int lo, int hi, const char* what) {
        const int v = a.word(word);
        if (v < lo || v > hi) bad += std::string(bad.empty() ? "" : ", ") + what + " " + std::to_string(v);
    };
    check(atkword::targetstat, 0, 17, "target stat");
    check(atkword::basedefence, -32768, 18, "defence stat");
    check(atkword::targetclass, 0, 10, "target class");
    for (int c = 0; c < 3; ++c) check(atkword::itemcost + 2 * c, -32768, 256, "item cost");
    if (!bad.empty()) debuglog("attack " + std::to_string(n) + ": out of range: " + bad);
    return a;
}

const Attack& battleattack(Battle& b, int n)
{
    auto it = b.attackcache.find(n);
    if (it != b.attackcache.end()) return it->second;
    return b.attackcache.emplace(n, readattack(n)).first->second;
}

const std::vector<int32_t>& battleitem(Battle& b, int n)
{
    auto it = b.itemcache.find(n);
    if (it != b.itemcache.end()) return it->second;
    std::vector<int32_t> w(itemwords, 0);
    if (n < 0 || n > 255) {
        debuglog("item " + std::to_string(n) + " does not exist");
    } else if (!loaditemrecord(w.data(), itemwords, n)) {
        // Clears whatever a failed load may have left in the buffer.
        std::fill(w.begin(), w.end(), 0);
    }
    return b.itemcache.emplace(n, std::move(w)).first->second;
}

const EnemyImage& battleenemy(Battle& b, int n)
{
    auto it = b.enemycache.find(n);
    if (it != b.enemycache.end()) return it->second;
    EnemyImage e;
    std::array<int32_t, 161>& w = e.words;
    if (n < 0 || n > 32767) {
        debuglog("enemy " + std::to_string(n) + " does not exist");
    } else if (!loadenemyrecord(w.data(), enemywords, n, true)) {
        debuglog("enemy " + std::to_string(n) + " missing: read as empty");
        w.fill(0);
    }
    w[160] = 0;
    for (size_t k = 0; k < e.bits.size(); ++k) e.bits[k] = w[enemyw::bits + k] & 0xffff;
    for (size_t k = 0; k < e.stats.size(); ++k) e.stats[k] = w[enemyw::stats + k];
    static const int sizes[3] = {34, 50, 80};
    const int32_t size = w[enemyw::size];
    if (size < 0 || size > 2) debuglog("enemy " + std::to_string(n) + ": size " + std::to_string(size) + " out of range, small used");
    // Sizes 0, 1 and 2 become 34, 50 and 80 pixels.
    e.size = sizes[size < 0 || size > 2 ? 0 : size];
    // Flags are packed 16 to a word: flag 20 is bit 4 of word 1.
    auto bit = [&](int k) { return (e.bits[static_cast<size_t>(k / 16)] >> (k % 16)) & 1; };
    e.untargetable = bit(fbit::untargetable);
    e.ignored = bit(fbit::ignored);
    // The name starts at word 1, one character a word, so 159 is the longest that stays inside the
    // array.
    const int len = std::clamp<int>(w[enemyw::namelength], 0, 159);
    e.name.resize(static_cast<size_t>(len));
    for (int k = 1; k <= len; ++k) e.name[static_cast<size_t>(k - 1)] = static_cast<char>(w[static_cast<size_t>(k)] & 255);
    return b.enemycache.emplace(n, std::move(e)).first->second;
}
