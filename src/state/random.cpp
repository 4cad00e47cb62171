#include "state/random.h"

#include "util/arith.h"

#include <climits>
#include <cmath>
#include <random>
#include <utility>

namespace {
std::mt19937 generator{12345u};
std::function<double()> replacement;

double replaced()
{
    double r = replacement();
    if (!(r >= 0.0)) return 0.0;                        // also NaN
    if (r >= 1.0) return std::nextafter(1.0, 0.0);
    return r;
}
}

void seedrandom(uint32_t seed) { generator.seed(seed); }

void setrandomsource(std::function<double()> source) { replacement = std::move(source); }

int randint(int n)
{
    if (n <= 0) return 0;
    if (replacement) return static_cast<int>(std::floor(replaced() * n));
    return static_cast<int>(std::uniform_int_distribution<uint32_t>(0, static_cast<uint32_t>(n) - 1)(generator));
}

int randbetween(int lo, int hi)
{
    if (lo > hi) std::swap(lo, hi);
    if (replacement) return static_cast<int>(lo + static_cast<int64_t>(std::floor(replaced() * (static_cast<double>(hi) - lo + 1))));
    return static_cast<int>(std::uniform_int_distribution<int64_t>(lo, hi)(generator));
}

double randomreal()
{
    if (replacement) return replaced();
    // The same numbers as std::uniform_real_distribution<double>(0, 1) on this
    // generator (two 32-bit draws, low word first, scaled by 2^-64 and kept
    // below 1), without its long-double arithmetic: a battle draws thousands
    // a second.
    const uint64_t lo = generator(), hi = generator();
    const double r = static_cast<double>(lo + (hi << 32)) * 0x1p-64;
    return r < 1.0 ? r : std::nextafter(1.0, 0.0);
}

int32_t randomrange(int32_t a, int32_t p)
{
    double c = roundhalfeven(static_cast<double>(a) * p / 100.0);
    double v = std::floor(randomreal() * 2 * c) + a - c;   // already whole: only saturate
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(v);
}
