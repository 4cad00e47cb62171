// The one random generator of the run; seeded from the clock, or by --seed.
// Tests may put their own source of numbers in its place, so that every
// branch that draws a number can be forced.
#pragma once
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>

void seedrandom(uint32_t seed);
// Uniform integer 0 .. n-1 (0 when n <= 0).
int randint(int n);
// Uniform integer lo .. hi inclusive (either order).
int randbetween(int lo, int hi);
// Uniform real in [0, 1).
inline double randomreal();
// floor(randomreal() * n), the draw of one of n things (any n).
inline int randomwhole(int n);
// An integer within +-p percent of a: c = round(a*p/100), floor(r*2c) + a - c.
inline int32_t randomrange(int32_t a, int32_t p);
// The same draw made ready for many: the width and the low end of the range
// are worked out once, and each call draws as randomrange(a, p) would.
class RandomRange;

// A replacement source of reals in [0, 1) (values outside are clamped into
// it); randint and randbetween draw from it too. An empty function restores
// the seeded generator.
void setrandomsource(std::function<double()> source);

// The generator's state and its draw live here so that a battle's thousands
// of draws a second cost a few instructions each where they are made.
namespace randomdetail {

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
    void seed(uint32_t s);
    result_type operator()()
    {
        if (next_ >= n) [[unlikely]] refill();
        return out_[next_++];
    }
    // Two numbers in a row, as two calls would give them.
    void pair(uint32_t& first, uint32_t& second)
    {
        if (next_ + 2 <= n) [[likely]] {
            first = out_[next_];
            second = out_[next_ + 1];
            next_ += 2;
        } else {
            first = (*this)();
            second = (*this)();
        }
    }

private:
    static constexpr uint32_t n = 624, m = 397, upper = 0x80000000u, lower = 0x7fffffffu, matrix = 0x9908b0dfu;
    void refill();
    uint32_t next_ = n;
    uint32_t state_[n];
    uint32_t out_[n];
};

extern Twister generator;
// Whether a replacement source is in place, and a draw from it.
extern bool replacing;
double replacedreal();

// roundhalfeven(a * p / 100.0) without the division and the library rounding:
// for |a * p| up to 2^40 the double quotient can neither land on nor cross a
// half that the exact one does not, so whole-number rounding gives the same.
int32_t widerangewidth(int32_t a, int32_t p);
inline int32_t rangewidth(int32_t a, int32_t p)
{
    const int64_t n = static_cast<int64_t>(a) * p;
    constexpr int64_t exact = int64_t{1} << 40;
    if (n < -exact || n > exact) [[unlikely]] return widerangewidth(a, p);
    int64_t q = n / 100;
    const int64_t r = n % 100;   // the sign of n
    if (r > 50 || (r == 50 && (q & 1))) ++q;
    else if (r < -50 || (r == -50 && (q & 1))) --q;
    return static_cast<int32_t>(std::clamp<int64_t>(q, INT32_MIN, INT32_MAX));
}

} // namespace randomdetail

inline double randomreal()
{
    if (randomdetail::replacing) [[unlikely]] return randomdetail::replacedreal();
    // The same numbers as std::uniform_real_distribution<double>(0, 1) on
    // std::mt19937 (two 32-bit draws, low word first, scaled by 2^-64 and
    // kept below 1), without its long-double arithmetic.
    // hi * 2^32 and lo are both exact in a double, so their sum is the one
    // rounding of the 64-bit number that converting it whole would give.
    uint32_t lo, hi;
    randomdetail::generator.pair(lo, hi);
    const double r = (static_cast<double>(hi) * 0x1p32 + static_cast<double>(lo)) * 0x1p-64;
    // Kept below 1 (the largest double below 1); r is never NaN, so the
    // minimum is the same as a test and costs one instruction.
    return std::min(r, 0x1.fffffffffffffp-1);
}

inline int randomwhole(int n)
{
    const double x = randomreal() * n;
    // For n >= 0 the product is never negative, and floor is truncation.
    return n >= 0 ? static_cast<int>(x) : static_cast<int>(std::floor(x));
}

class RandomRange {
public:
    RandomRange() = default;   // the range of a = 0: every draw gives 0
    RandomRange(int32_t a, int32_t p)
    {
        // c is a whole number within 32 bits, so 2c and a - c are exact.
        const int32_t c = randomdetail::rangewidth(a, p);
        twice_ = 2.0 * c;
        low_ = static_cast<int64_t>(a) - c;
        negative_ = c < 0;
    }
    int32_t operator()() const
    {
        // r * 2 * c is r * 2c rounded once, doubling being exact. floor(x) +
        // a - c is whole and below 2^34, so adding in 64-bit integers gives
        // what the doubles would; for c >= 0, x >= 0 and floor is truncation.
        const double x = randomreal() * twice_;
        const int64_t down = negative_ ? static_cast<int64_t>(std::floor(x)) : static_cast<int64_t>(x);
        const int64_t v = down + low_;
        if (v != static_cast<int32_t>(v)) [[unlikely]] return v < 0 ? INT32_MIN : INT32_MAX;
        return static_cast<int32_t>(v);
    }

private:
    double twice_ = 0;
    int64_t low_ = 0;
    bool negative_ = false;
};

inline int32_t randomrange(int32_t a, int32_t p) { return RandomRange(a, p)(); }
