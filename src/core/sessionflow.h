// The title / new or loaded game / main loop cycle, entered from start-up.
#pragma once

// Runs sessions until the program ends (never returns normally: it ends
// through exitprogram or restarts start-up, see core/startup.h).
void sessionloop();

struct SlotImage;
// The start of each cycle: inventory texts, starting gold, walking speeds and
// the trail at the starting position.
void resetwalkstate();
// A saved game read and checked, put into play: the keep-trail flag, the
// "loadgame" script (given the slot, -1 for the quick save) and the
// same-map flag so that a ridden vehicle stays. The caller then prepares
// the map.
void startloadedgame(const SlotImage& image, int slot);
