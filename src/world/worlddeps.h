// What the world steps call in the rest of the player.
#pragma once

#include "audio/audio.h"          // playsfx
#include "gfx/sprite.h"           // grabsprite, drawsprite
#include "world/doors.h"          // doortest
#include "world/herojoin.h"        // addhero
#include "world/levels.h"        // recomputelevelmp
#include "world/map.h"            // foemapset, refreshpage3
#include "world/preparemap.h"     // randomcountdown

// A formation set's encounter frequency, from the table start-up fills (0 none).
int formationfrequency(int set);
