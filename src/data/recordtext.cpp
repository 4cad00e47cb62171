// Text inside records: packed (two characters per word), wide (one per word,
// after a gap), byte text (the record seen as bytes) and script text (four
// characters per 32-bit element). Lengths come from data, so every reader
// stops at the end of its array.
#include "data/records.h"

#include "util/debuglog.h"

#include <algorithm>

namespace {

// Converts between record elements and strings. The packed, wide and script readers take a length
// from element k, limit it, then collect characters from the elements after it. The byte routines
// have no length element: the caller gives an offset, and byte b lies in element b / 2, low byte
// first. Elements are shifted as unsigned values, so negative words yield their plain bytes.
int clamplength(int32_t len, int maxlen) { return std::clamp<int32_t>(len, 0, std::max(maxlen, 0)); }

// Guards the read of the length element itself; the readers check the characters after it
// separately.
bool validindex(int k, int cap, const char* who)
{
    if (k >= 0 && k < cap) return true;
    debuglog(std::string(who) + ": element " + std::to_string(k) + " is outside a record of " + std::to_string(cap));
    return false;
}

uint8_t byteat(const int32_t* array, int b)
{
    const uint32_t w = static_cast<uint32_t>(array[b / 2]);
    return static_cast<uint8_t>((b % 2 == 0 ? w : w >> 8) & 255);
}

} // namespace

// Elements 3, 0x4241, 0x0043 from k on give "ABC": even characters come from the low byte, odd
// ones from the high byte.
std::string readpackedtext(const int32_t* array, int cap, int k, int maxlen)
{
    if (!validindex(k, cap, "readpackedtext")) return {};
    const int len = clamplength(array[k], maxlen);
    std::string out;
    for (int j = 0; j < len; ++j) {
        const int e = k + 1 + j / 2;
        if (e >= cap) break;
        const uint32_t w = static_cast<uint32_t>(array[e]);
        out += static_cast<char>((j % 2 == 0 ? w : w >> 8) & 255);
    }
    return out;
}

std::string readwidetext(const int32_t* array, int cap, int k, int maxlen, int skip)
{
    if (!validindex(k, cap, "readwidetext")) return {};
    const int len = clamplength(array[k], maxlen);
    std::string out;
    for (int j = 1; j <= len; ++j) {
        // j starts at 1, so with k = 10 and skip = 1 the first character is at element 12. The
        // 64-bit sum cannot overflow on a large skip.
        const int64_t e = static_cast<int64_t>(k) + skip + j;
        if (e < 0 || e >= cap) break;
        const int32_t c = array[e];
        // Values outside a byte are dropped, not replaced, so the result can be shorter than the
        // stored length.
        if (c >= 0 && c <= 255) out += static_cast<char>(c);
    }
    return out;
}

std::string readscripttext(const int32_t* array, int cap, int k)
{
    if (!validindex(k, cap, "readscripttext")) return {};
    // Four characters for each element after k; a length in the last element leaves room for none.
    const int64_t room = static_cast<int64_t>(cap - k - 1) * 4;
    const int64_t len = std::clamp<int64_t>(array[k], 0, room);
    std::string out;
    for (int64_t j = 0; j < len; ++j) {
        const uint32_t w = static_cast<uint32_t>(array[k + 1 + j / 4]);
        out += static_cast<char>((w >> (8 * (j % 4))) & 255);
    }
    return out;
}

std::string copybytestotext(const int32_t* array, int cap, int byteoffset, int length)
{
    std::string out;
    if (byteoffset < 0 || length <= 0) return out;
    // Stops at two bytes per element, so a range past the end returns just the part that exists.
    const int64_t end = std::min<int64_t>(static_cast<int64_t>(byteoffset) + length, static_cast<int64_t>(cap) * 2);
    if (end < static_cast<int64_t>(byteoffset) + length)
        debuglog("copybytestotext: " + std::to_string(length) + " bytes from " + std::to_string(byteoffset) +
                 " run past a record of " + std::to_string(cap) + " words");
    for (int64_t b = byteoffset; b < end; ++b) out += static_cast<char>(byteat(array, static_cast<int>(b)));
    return out;
}

// Writes neither a length nor a terminator, and text that does not fit is cut after the part
// already written.
void copytexttobytes(const std::string& text, int32_t* array, int cap, int byteoffset)
{
    if (byteoffset < 0) return;
    for (size_t j = 0; j < text.size(); ++j) {
        const int64_t b = static_cast<int64_t>(byteoffset) + static_cast<int64_t>(j);
        if (b / 2 >= cap) {
            debuglog("copytexttobytes: text runs past a record of " + std::to_string(cap) + " words");
            return;
        }
        const int e = static_cast<int>(b / 2);
        const uint32_t c = static_cast<uint8_t>(text[j]);
        uint32_t w = static_cast<uint32_t>(array[e]);
        if (b % 2 == 0) {
            // Replaces the low byte alone, so text ending here keeps the element's old high byte.
            w = (w & ~uint32_t{255}) | c;
            array[e] = static_cast<int32_t>(w);
        } else {
            // The pair is complete: it becomes one sign-extended word.
            w = (w & 255) | (c << 8);
            // Low byte 0x41 with high byte 0xE9 makes 0xE941, stored as -5823, the same form
            // readrecord gives.
            array[e] = static_cast<int16_t>(static_cast<uint16_t>(w));
        }
    }
}
