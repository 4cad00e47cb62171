#pragma once
// Shows the warning screen for format versions other than 5 and 6, then waits
// for a key; the game then runs anyway.
void checkversion(int version);
