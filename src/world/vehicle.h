// Vehicles: mounting a vehicle NPC, riding it (speed, walls, rising and
// descending), its use and menu keys, and dismounting.
#pragma once

#include "core/gamestate.h"

#include <array>
#include <cstdint>

constexpr int vehiclerecordbytes = 80;

// Transition bits of vehiclestate 6.
namespace vehbit {
constexpr int walkon = 1, rise = 2, descend = 4, testdismount = 8, finish = 16, walkoff = 32;
}

inline bool riding() { return vehiclestate[0] != 0; }
// Does a tile's passability satisfy rule r (vehiclestate 17 to 20)?
bool tilerule(int rule, int pass, bool deflt);

// Reads vehicle record v (40 words); a missing or short record reads as 0s.
void loadvehiclerecord(int v, std::array<int32_t, 40>& words);
void mountvehicle(int npc, int v);
// One frame while riding; see the return values below.
int vehiclestep(int tx, int ty, bool wrapped, bool textshowing);
void forcedismount();
// The main loop's vehicle step: picks the tile to test, runs vehiclestep and
// starts the script or shows the box it asks for. True when the main menu
// should open.
bool vehicleframe();
