// The one random generator of the run; seeded from the clock, or by --seed.
#pragma once
#include <cstdint>

void seedrandom(uint32_t seed);
// Uniform integer 0 .. n-1 (0 when n <= 0).
int randint(int n);
// Uniform integer lo .. hi inclusive (either order).
int randbetween(int lo, int hi);
// Uniform real in [0, 1).
double randomreal();
// An integer within +-p percent of a: c = round(a*p/100), floor(r*2c) + a - c.
int32_t randomrange(int32_t a, int32_t p);
