/*
 * Produces random numbers from a seeded Mersenne Twister or, once a source is installed, from that
 * function. Draws take ready-made words from a block of 624; when it is used up, refill advances
 * the whole state and tempers it into a new block. randint and randbetween look at replacing
 * first, and both paths cover the same range.
 */
#include "state/random.h"

#include "util/arith.h"
#include "util/clones.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <random>
#include <utility>

namespace randomdetail {

void Twister::seed(uint32_t s)
{
    state_[0] = s;
    for (uint32_t i = 1; i < n; ++i) state_[i] = 1812433253u * (state_[i - 1] ^ (state_[i - 1] >> 30)) + i;
    // Marks the block as used up, so the first draw after seeding refills it.
    next_ = n;
}

static uint32_t twist(uint32_t here, uint32_t after, uint32_t far)
{
    constexpr uint32_t upper = 0x80000000u, lower = 0x7fffffffu, matrix = 0x9908b0dfu;
    const uint32_t y = (here & upper) | (after & lower);
    return far ^ (y >> 1) ^ ((y & 1u) ? matrix : 0u);
}

// The block is integer work only, so the wider vectors of a processor that
// has them give the same numbers sooner.
VD_CLONES("avx2") static void twistblock(uint32_t* __restrict state, uint32_t* __restrict out)
{
    constexpr uint32_t n = 624, m = 397;
    for (uint32_t k = 0; k < n - m; ++k) state[k] = twist(state[k], state[k + 1], state[k + m]);
    // From k = 227 the index wraps: 227 + 397 - 624 = 0, a word the first loop has already
    // renewed. Both loops must therefore run upward and in this order.
    for (uint32_t k = n - m; k < n - 1; ++k) state[k] = twist(state[k], state[k + 1], state[k + m - n]);
    state[n - 1] = twist(state[n - 1], state[0], state[m - 1]);
    for (uint32_t k = 0; k < n; ++k) {
        uint32_t z = state[k];
        z ^= z >> 11;
        z ^= (z << 7) & 0x9d2c5680u;
        z ^= (z << 15) & 0xefc60000u;
        z ^= z >> 18;
        out[k] = z;
    }
}

void Twister::refill()
{
    static_assert(n == 624 && m == 397);
    twistblock(state_, out_);
    next_ = 0;
}

Twister generator{12345u};
bool replacing = false;

namespace {
std::function<double()> replacement;
}

double replacedreal()
{
    double r = replacement();
    if (!(r >= 0.0)) return 0.0;                        // also NaN
    // Staying below 1 keeps floor(r * n) at n - 1 or less.
    if (r >= 1.0) return std::nextafter(1.0, 0.0);
    return r;
}

int32_t widerangewidth(int32_t a, int32_t p) { return roundhalfeven(static_cast<double>(a) * p / 100.0); }

} // namespace randomdetail

using randomdetail::generator;
using randomdetail::replacedreal;
using randomdetail::replacing;

void seedrandom(uint32_t seed) { generator.seed(seed); }

void setrandomsource(std::function<double()> source)
{
    randomdetail::replacement = std::move(source);
    replacing = static_cast<bool>(randomdetail::replacement);
}

int randint(int n)
{
    if (n <= 0) return 0;
    if (replacing) return static_cast<int>(std::floor(replacedreal() * n));
    return static_cast<int>(std::uniform_int_distribution<uint32_t>(0, static_cast<uint32_t>(n) - 1)(generator));
}

int randbetween(int lo, int hi)
{
    if (lo > hi) std::swap(lo, hi);
    // The width is worked out in double because hi - lo + 1 can overflow an int. For 1 to 6 and a
    // draw of 0.5, floor(0.5 * 6) = 3 gives 4.
    if (replacing) return static_cast<int>(lo + static_cast<int64_t>(std::floor(replacedreal() * (static_cast<double>(hi) - lo + 1))));
    return static_cast<int>(std::uniform_int_distribution<int64_t>(lo, hi)(generator));
}
