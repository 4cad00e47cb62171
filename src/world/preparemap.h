// Entering a map: header, music, tiles, NPCs, foe map, doors, the party's
// place and the map's scripts.
#pragma once

void preparemap();
// A fresh random-encounter countdown (40 to 159 steps).
int randomcountdown();
