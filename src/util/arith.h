// 32-bit arithmetic on game values without undefined behaviour: wrapping on
// purpose where two's-complement wrapping is the rule, saturating where a
// wider result must fit back into 32 bits.
#pragma once

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

inline int32_t wrapadd(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
inline int32_t wrapsub(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); }
inline int32_t wrapmul(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b)); }
inline int32_t wrapneg(int32_t a) { return static_cast<int32_t>(0u - static_cast<uint32_t>(a)); }
// a + b for a wider b, wrapped to 32 bits.
inline int32_t wrapadd64(int32_t a, int64_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
inline int32_t clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// Rounds to the nearest integer, halves to the even neighbour, saturating to
// 32 bits; NaN gives 0.
inline int32_t roundhalfeven(double v)
{
    if (std::isnan(v)) return 0;
    double r = std::nearbyint(v);   // the default rounding mode is to nearest, ties to even
    if (r >= static_cast<double>(INT32_MAX)) return INT32_MAX;
    if (r <= static_cast<double>(INT32_MIN)) return INT32_MIN;
    return static_cast<int32_t>(r);
}
