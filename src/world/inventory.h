// The party's inventory: adding, removing and counting items, slot texts.
#pragma once

#include <cstdint>
#include <string>

constexpr int itemcount = 256;    // item numbers 0..255
constexpr int maxstack = 99;

// Tops up the slots holding the item to 99, then fills empty slots in order;
// what does not fit is lost.
void additem(int item, int count);
// Removes up to count of the item, from the first slot on; returns how many.
int removeitem(int item, int count);
int countitem(int item);
// Rebuilds a slot's 11-character text: the name padded to 8, the count mark
// (font character 1) and the count's last two characters.
void rebuildslottext(int slot);
