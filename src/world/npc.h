// NPCs: definitions and instances, visibility, the per-frame NPC step, use and
// touch, and drawing.
#pragma once

#include "state/gamestate.h"

#include <array>
#include <cstdint>

using NpcDef = std::array<int32_t, npcdefwords>;

// Definition words.
namespace npcword {
constexpr int picture = 0, palette = 1, movetype = 2, speed = 3, textbox = 4, facing = 5,
              item = 6, push = 7, activation = 8, tag1 = 9, tag2 = 10, onetime = 11,
              script = 12, scriptarg = 13, vehicle = 14;
}

// The definition an instance refers to, nullptr (and one log line per
// instance and id) when its id names none.
const NpcDef* npcdefof(const NpcInstance& c);

// The tag an NPC's one-time number sets when it is used, and whose being
// set hides it: 1000 on. Past the largest tag number it names no tag.
int32_t onetimetag(int32_t onetime);

void setnpcfield(int def, int word, int32_t value);
int32_t getnpcfield(int def, int word);
void clearnpcs(int count);
void refreshnpcvisibility();
// source 0 use key (n found in front of the leader), 1 touch, 2 a script.
void usenpc(int source, int n = -1);
void npcstep();
void drawnpcs(int page);
// Whether a 20 x 20 sprite at map pixel (x, y) shows on screen, also one map
// width or height away on a wrapping map; sx, sy get where it shows.
bool spriteonscreen(int32_t x, int32_t y, int32_t& sx, int32_t& sy);
void loadnpcsprites();
void packnpcs(int count, int32_t* buffer, int cap, int position);
void unpacknpcs(int count, const int32_t* buffer, int cap, int position);

// Touch distance: within 20 pixels on both axes, reduced on non-cropping maps.
bool withintouch(int64_t dx, int64_t dy);
