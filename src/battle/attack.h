// An attack record as the battle reads it: the 40 words of the attack file
// followed by the extension words, with the words and bits the rules use by name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace atkword {
constexpr int picture = 0, palette = 1, framecycle = 2, targetclass = 3, targetsetting = 4,
              damagestyle = 5, aimstyle = 6, basestat = 7, mpcost = 8, hpcost = 9, goldcost = 10,
              extradamage = 11, chain = 12, chainchance = 13, motion = 14, pattern = 15, delay = 16,
              hits = 17, targetstat = 18, bits = 20, name = 24, captiontime = 36, captiontext = 37,
              captiondelay = 57, basedefence = 58, tagrule1 = 59, tagrule2 = 62, bits2 = 65,
              description = 73, itemcost = 93, sound = 99;
}
namespace atkbit {
constexpr int cure = 0, dividetargets = 1, absorb = 2, nomirror = 3, steal = 4, element0 = 5,
              typebonus0 = 13, failstrong0 = 21, failtype0 = 29, noenemyslot0 = 37, noheroslot0 = 45,
              exacthits = 49, eraserewards = 50, showonly = 51, storetarget = 52, forgettargets = 53,
              autotarget = 54, appendname = 55, nonumber = 56, resetfirst = 57, overmax = 58,
              aimatmp = 60, novariation = 61, allowzero = 62, partyflees = 63, mutedcannot = 64,
              failpoisoned = 65, failregen = 66, failstunned = 67, failmuted = 68, percentrelative = 69;
}

struct Attack {
    int id = -1;                 // attack number, -1 none
    std::vector<int32_t> w;      // the record, 0 past its end
    int32_t word(int i) const { return (i >= 0 && i < static_cast<int>(w.size())) ? w[static_cast<size_t>(i)] : 0; }
    // Bits 0-63 live in words 20-23, bits 64 and up in words 65-66.
    bool bit(int b) const
    {
        if (b < 0 || b >= 96) return false;
        int at = b < 64 ? atkword::bits + b / 16 : atkword::bits2 + (b - 64) / 16;
        return (word(at) >> (b % 16)) & 1;
    }
    bool valid() const { return id >= 0; }
};

// An attack's words for a stretch of rules that reads many of them: the
// record's length is read once, each word is still checked against it.
struct AttackWords {
    const int32_t* w;
    int n;
    explicit AttackWords(const Attack& A) : w(A.w.data()), n(static_cast<int>(A.w.size())) {}
    int32_t operator()(int i) const { return i >= 0 && i < n ? w[static_cast<size_t>(i)] : 0; }
    bool bit(int b) const
    {
        if (b < 0 || b >= 96) return false;
        const int at = b < 64 ? atkword::bits + b / 16 : atkword::bits2 + (b - 64) / 16;
        return ((*this)(at) >> (b % 16)) & 1;
    }
};

// Reads attack n (0-based) from the game's attack files; an attack that does
// not exist reads as no attack (id -1) with one debug-log line.
Attack readattack(int n);
