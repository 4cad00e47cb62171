// The play-time clock: days, hours, minutes and seconds of play, advanced by
// the wall clock while screens run their frames.
#pragma once

#include <array>
#include <cstdint>

struct PlayTime {
    int32_t days = 0, hours = 0, minutes = 0, seconds = 0;
    long lastsecond = -1;   // seconds since midnight at the last advance
};

extern PlayTime playtime;

void advanceplaytime();
// The same step with the wall clock given (seconds since midnight), for tests.
void advanceplaytimeat(long secondsofday);
