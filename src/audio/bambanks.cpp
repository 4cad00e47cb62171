// The two instrument banks the converter matches definitions against. The
// first entry of each bank is the classic definition songs use for a piano;
// the rest are this project's own, built by a fixed rule so that every entry
// is distinct (a definition maps to exactly one program) and the kit can write
// "program p" as bank A entry p.
#include "audio/bam.h"

#include <algorithm>
#include <cstring>
#include <vector>

const std::array<uint8_t, 128> bankBprograms = {
    1, 0, 1, 4, 5, 2, 4, 3, 16, 17, 18, 20, 19, 20, 19, 21, 6, 6, 6, 7, 7, 7, 8, 8, 62, 63, 62, 63,
    38, 39, 38, 39, 90, 22, 52, 98, 97, 99, 112, 54, 112, 96, 68, 89, 80, 53, 112, 80, 49, 44, 49,
    45, 40, 41, 42, 42, 43, 46, 46, 24, 25, 27, 29, 104, 32, 32, 33, 33, 36, 37, 35, 35, 73, 73,
    72, 72, 74, 75, 64, 65, 66, 67, 71, 71, 68, 69, 70, 22, 56, 59, 57, 57, 60, 60, 58, 61, 61,
    11, 11, 10, 15, 9, 14, 13, 12, 107, 106, 77, 78, 78, 76, 121, 47, 117, 118, 114, 127, 116,
    116, 119, 107, 13, 55, 116, 123, 105, 94, 123,
};

namespace {
// Entry p of a generated bank: the two operator characteristics carry p in
// their low bits (mod 16, div 16), which makes every entry of a bank unique;
// bank B uses other level and envelope bytes so no entry equals one of bank A.
OplInstrument generated(int p, bool bankb)
{
    OplInstrument d{};
    d[0] = static_cast<uint8_t>((bankb ? 0x00 : 0x20) | (p & 15));        // modulator: sustain, multiple
    d[1] = static_cast<uint8_t>((bankb ? 0x10 : 0x30) | (p >> 4));        // carrier
    d[2] = static_cast<uint8_t>(bankb ? 0x8A : 0x4C + (p % 8));           // modulator level
    d[3] = 0x00;                                                          // carrier level: loud
    d[4] = static_cast<uint8_t>(0xF0 | ((p * 5) & 15));                   // attack/decay
    d[5] = static_cast<uint8_t>(bankb ? 0xE3 : 0xF4);
    d[6] = static_cast<uint8_t>(0x40 | ((p * 3) & 15));                   // sustain/release
    d[7] = static_cast<uint8_t>(bankb ? 0x47 : 0x56);
    d[8] = static_cast<uint8_t>(p & 3);                                   // waveforms
    d[9] = static_cast<uint8_t>((p >> 2) & 3);
    d[10] = static_cast<uint8_t>(((p % 7) << 1) | (p & 1));               // feedback, connection
    return d;
}

std::array<OplInstrument, 128> makebank(bool bankb)
{
    std::array<OplInstrument, 128> bank{};
    for (int p = 0; p < 128; ++p) bank[p] = generated(p, bankb);
    if (bankb) bank[0] = {2, 1, 80, 14, 241, 210, 80, 118, 0, 0, 6};
    else bank[0] = {33, 49, 79, 128, 242, 114, 82, 115, 0, 0, 6};
    return bank;
}
} // namespace

const std::array<OplInstrument, 128>& bamBankA()
{
    static const auto bank = makebank(false);
    return bank;
}

const std::array<OplInstrument, 128>& bamBankB()
{
    static const auto bank = makebank(true);
    return bank;
}

int bamprogram(const uint8_t* definition)
{
    // Both banks in one table sorted by definition, bank A's entry first where
    // two are equal (as the search in bank order would find it): a song sets
    // its instruments often, and a binary search is 8 comparisons, not 256.
    struct Entry {
        OplInstrument def;
        int program;
    };
    static const std::vector<Entry> table = [] {
        std::vector<Entry> t;
        for (int p = 0; p < 128; ++p) t.push_back({bamBankA()[p], p});
        for (int p = 0; p < 128; ++p) t.push_back({bamBankB()[p], bankBprograms[p]});
        std::stable_sort(t.begin(), t.end(), [](const Entry& a, const Entry& b) { return a.def < b.def; });
        return t;
    }();
    OplInstrument key;
    std::memcpy(key.data(), definition, key.size());
    auto at = std::lower_bound(table.begin(), table.end(), key, [](const Entry& e, const OplInstrument& k) { return e.def < k; });
    return at != table.end() && at->def == key ? at->program : 0;
}
