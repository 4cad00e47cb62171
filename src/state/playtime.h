// The play-time clock: days, hours, minutes and seconds of play in general
// data words 51 to 54, advanced by the wall clock while screens run frames.
#pragma once

void advanceplaytime();
// The same step with the wall clock given (seconds since midnight), for tests.
void advanceplaytimeat(long secondsofday);
