// A hero joining the party.
#pragma once

// Fills party slot `slot` from the record of hero (heroplusone - 1).
void addhero(int heroplusone, int slot);
