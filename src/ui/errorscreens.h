// The screens that report a problem and wait for a key: the fatal-error
// screen (reached through fatalerror, util/errors.h) and the warning for
// game files of a format version this player does not know.
#pragma once

// Shows the warning screen for format versions other than 5 and 6, then waits
// for a key; the game then runs anyway.
void checkversion(int version);
