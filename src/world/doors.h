// Doors: after a step ends (or when a text box or script forces one), the
// door under the leader sends the party through its first applicable link.
#pragma once

// forceddoor: a door number to use whatever the leader's place, -1 none.
void doortest(int forceddoor);
void usedoor(int door);
