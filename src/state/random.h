// The one random generator of the run; seeded from the clock, or by --seed.
// Tests may put their own source of numbers in its place, so that every
// branch that draws a number can be forced.
#pragma once
#include <cstdint>
#include <functional>

void seedrandom(uint32_t seed);
// Uniform integer 0 .. n-1 (0 when n <= 0).
int randint(int n);
// Uniform integer lo .. hi inclusive (either order).
int randbetween(int lo, int hi);
// Uniform real in [0, 1).
double randomreal();
// An integer within +-p percent of a: c = round(a*p/100), floor(r*2c) + a - c.
int32_t randomrange(int32_t a, int32_t p);

// A replacement source of reals in [0, 1) (values outside are clamped into
// it); randint and randbetween draw from it too. An empty function restores
// the seeded generator.
void setrandomsource(std::function<double()> source);
