// Inventory operations the item commands need. A minimal form until the item
// menu's own family exists: slots hold at most 99 of an item.
#pragma once

#include <cstdint>

void additem(int item, int count);
void removeitem(int item, int count);
int countitem(int item);
