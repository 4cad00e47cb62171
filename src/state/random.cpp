#include "state/random.h"

#include "util/arith.h"

#include <cmath>
#include <random>

namespace {
std::mt19937 generator{12345u};
}

void seedrandom(uint32_t seed) { generator.seed(seed); }

int randint(int n)
{
    if (n <= 0) return 0;
    return static_cast<int>(std::uniform_int_distribution<uint32_t>(0, static_cast<uint32_t>(n) - 1)(generator));
}

int randbetween(int lo, int hi)
{
    if (lo > hi) std::swap(lo, hi);
    return static_cast<int>(std::uniform_int_distribution<int64_t>(lo, hi)(generator));
}

double randomreal()
{
    return std::uniform_real_distribution<double>(0.0, 1.0)(generator);
}

int32_t randomrange(int32_t a, int32_t p)
{
    double c = roundhalfeven(static_cast<double>(a) * p / 100.0);
    double v = std::floor(randomreal() * 2 * c) + a - c;
    return roundhalfeven(v);
}
