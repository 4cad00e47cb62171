// A hero joining the party.
#pragma once

// Fills party slot `slot` from the record of hero (heroplusone - 1).
void addhero(int heroplusone, int slot);
// The naming screen a joining hero's record may ask for; the screen lives
// with the other screens (screens/naming.h), which set this at start-up.
extern void (*heronamingscreen)(int slot);
