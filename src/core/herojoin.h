// A hero joining the party, and the naming screen.
#pragma once

// Fills party slot `slot` from the record of hero (heroplusone - 1).
void addhero(int heroplusone, int slot);
// The naming screen for the hero in party slot `slot`.
void namehero(int slot);
