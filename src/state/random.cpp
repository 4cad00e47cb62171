#include "state/random.h"

#include "util/arith.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <random>
#include <utility>

namespace {

// std::mt19937's numbers, drawn faster: the state is kept in 32-bit words, so
// that the compiler can vectorise the twist, and each block of 624 is tempered
// in one pass, so that a draw is a load. Seeding and order are the standard
// engine's, so a seed gives the same game as it always has.
class Twister {
public:
    using result_type = uint32_t;
    static constexpr result_type min() { return 0; }
    static constexpr result_type max() { return 0xffffffffu; }

    explicit Twister(uint32_t s) { seed(s); }
    void seed(uint32_t s)
    {
        state_[0] = s;
        for (uint32_t i = 1; i < n; ++i) state_[i] = 1812433253u * (state_[i - 1] ^ (state_[i - 1] >> 30)) + i;
        next_ = n;
    }
    result_type operator()()
    {
        if (next_ >= n) refill();
        return out_[next_++];
    }

private:
    static constexpr uint32_t n = 624, m = 397, upper = 0x80000000u, lower = 0x7fffffffu, matrix = 0x9908b0dfu;
    static uint32_t twist(uint32_t here, uint32_t after, uint32_t far)
    {
        const uint32_t y = (here & upper) | (after & lower);
        return far ^ (y >> 1) ^ ((y & 1u) ? matrix : 0u);
    }
    void refill()
    {
        for (uint32_t k = 0; k < n - m; ++k) state_[k] = twist(state_[k], state_[k + 1], state_[k + m]);
        for (uint32_t k = n - m; k < n - 1; ++k) state_[k] = twist(state_[k], state_[k + 1], state_[k + m - n]);
        state_[n - 1] = twist(state_[n - 1], state_[0], state_[m - 1]);
        for (uint32_t k = 0; k < n; ++k) {
            uint32_t z = state_[k];
            z ^= z >> 11;
            z ^= (z << 7) & 0x9d2c5680u;
            z ^= (z << 15) & 0xefc60000u;
            z ^= z >> 18;
            out_[k] = z;
        }
        next_ = 0;
    }
    uint32_t state_[n];
    uint32_t out_[n];
    uint32_t next_ = n;
};

Twister generator{12345u};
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
    // The same numbers as std::uniform_real_distribution<double>(0, 1) on
    // std::mt19937 (two 32-bit draws, low word first, scaled by 2^-64 and
    // kept below 1), without its long-double arithmetic: a battle draws
    // thousands a second.
    // hi * 2^32 and lo are both exact in a double, so their sum is the one
    // rounding of the 64-bit number that converting it whole would give.
    const uint32_t lo = generator();
    const uint32_t hi = generator();
    const double r = (static_cast<double>(hi) * 0x1p32 + static_cast<double>(lo)) * 0x1p-64;
    return r < 1.0 ? r : std::nextafter(1.0, 0.0);
}

// roundhalfeven(a * p / 100.0) without the division and the library rounding:
// for |a * p| up to 2^40 the double quotient can neither land on nor cross a
// half that the exact one does not, so whole-number rounding gives the same.
static double rangewidth(int32_t a, int32_t p)
{
    const int64_t n = static_cast<int64_t>(a) * p;
    constexpr int64_t exact = int64_t{1} << 40;
    if (n < -exact || n > exact) return roundhalfeven(static_cast<double>(a) * p / 100.0);
    int64_t q = n / 100;
    const int64_t r = n % 100;   // the sign of n
    if (r > 50 || (r == 50 && (q & 1))) ++q;
    else if (r < -50 || (r == -50 && (q & 1))) --q;
    return static_cast<double>(std::clamp<int64_t>(q, INT32_MIN, INT32_MAX));
}

int32_t randomrange(int32_t a, int32_t p)
{
    const double c = rangewidth(a, p);
    const double x = randomreal() * 2 * c;
    // floor(x) + a - c is whole and below 2^34, so adding in 64-bit integers
    // gives what the doubles would; for c >= 0, x >= 0 and floor is truncation.
    const int64_t down = c >= 0 ? static_cast<int64_t>(x) : static_cast<int64_t>(std::floor(x));
    return static_cast<int32_t>(std::clamp<int64_t>(down + a - static_cast<int64_t>(c), INT32_MIN, INT32_MAX));
}
