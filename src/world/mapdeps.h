// What the map and sprite-set loaders call in the drawing code and the NPCs.
#pragma once

#include "gfx/sprite.h"
#include "gfx/tilemap.h"
#include "world/npc.h"
