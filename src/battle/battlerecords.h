// Records a battle reads, each read once per fight and kept: attacks, items
// and enemies. A record that does not exist reads as empty, never as the
// remains of another one.
#pragma once

#include "battle/battlestate.h"

// Attack n (0-based); an attack that does not exist has id -1.
const Attack& battleattack(Battle& b, int n);
// Item record n (0-based, 100 words); all 0 for an item that does not exist.
const std::vector<int32_t>& battleitem(Battle& b, int n);
// Enemy record n (0-based) from the working copy, decoded for a slot; its
// words are all 0 when it does not exist.
const EnemyImage& battleenemy(Battle& b, int n);
