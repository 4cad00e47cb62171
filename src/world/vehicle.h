// Vehicles: mounting a vehicle NPC, riding it (speed, walls, rising and
// descending), its use and menu keys, and dismounting.
#pragma once

#include "state/gamestate.h"

#include <array>
#include <cstdint>

constexpr int vehiclerecordbytes = 80;

// The words of vehiclestate. 8 to 21 are copied from the vehicle's record,
// whose words have the same numbers.
namespace vehword {
constexpr int riding = 0, goalx = 1, goaly = 2, npc = 5, transition = 6, savedspeed = 7,
              speed = 8, options = 9, encounters = 11, usekey = 12, menukey = 13,
              ridingtag = 14, onmount = 15, ondismount = 16, ignorewalls = 17,
              blockedby = 18, mountfrom = 19, dismountonto = 20, height = 21;
}
// Option bits (vehword::options).
namespace vehopt {
constexpr int passwalls = 0, steponnpcs = 2, doors = 3, leadervisible = 4, partyvisible = 5,
              dismountahead = 6, aheaduntested = 7, noshadow = 8;
}

// Transition bits (vehword::transition).
namespace vehbit {
constexpr int walkon = 1, rise = 2, descend = 4, testdismount = 8, finish = 16, walkoff = 32;
}

inline bool riding() { return vehiclestate[vehword::riding] != 0; }
inline bool vehicleoption(int bit) { return (vehiclestate[vehword::options] >> bit) & 1; }
// Does a tile's passability satisfy rule r (vehword::ignorewalls to dismountonto)?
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
