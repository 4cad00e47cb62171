// The walkabout main loop: one iteration per frame while the party is on a map.
#pragma once

#include "world/walkabout.h"   // the walkabout state (walk) shared with the world steps

void walkabout();
void drawworld(int page);

