/*
 * Keeps the inventory as stacks of at most 99 per slot, where one item may fill several slots.
 * Every change to a slot also rebuilds its display text, so the two stay in step.
 */
#include "script/items.h"

#include "core/gamestate.h"
#include "data/records.h"
#include "gfx/text.h"

#include <algorithm>
#include <array>

namespace {
// Name (8 characters, blank-filled), the count mark and the last two
// characters of the count's numtext.
void rebuildslottext(InventorySlot& s)
{
    if (!s.used) {
        s.text = std::string(11, ' ');
        return;
    }
    std::array<int32_t, itemwords> rec{};
    std::string name;
    if (loaditemrecord(rec.data(), static_cast<int>(rec.size()), s.item))
        name = readwidetext(rec.data(), static_cast<int>(rec.size()), 0, 8, 0);
    // An unloadable record leaves the name empty, which becomes eight blanks.
    name.resize(8, ' ');
    std::string n = numtext(s.count);
    s.text = name + '\x01' + n.substr(n.size() >= 2 ? n.size() - 2 : 0);
}
}

// Tops up existing stacks before taking free slots, and drops what finds no room. Adding 120 to a
// stack of 50 puts 49 there and 71 in a free slot.
void additem(int item, int count)
{
    if (count < 1 || item < 0) return;
    for (auto& s : inventory)
        if (count > 0 && s.used && s.item == item && s.count < 99) {
            int add = std::min(99 - s.count, count);
            s.count += add;
            count -= add;
            rebuildslottext(s);
        }
    for (auto& s : inventory)
        if (count > 0 && !s.used) {
            int add = std::min(99, count);
            s.used = 1;
            s.item = item;
            s.count = add;
            count -= add;
            rebuildslottext(s);
        }
}

void removeitem(int item, int count)
{
    if (count < 1) return;
    for (auto& s : inventory) {
        if (count <= 0) break;
        if (!s.used || s.item != item) continue;
        int take = std::min(s.count, count);
        s.count -= take;
        count -= take;
        if (s.count <= 0) {
            // The item number stays behind, so used must be tested before item.
            s.used = 0;
            s.count = 0;
        }
        rebuildslottext(s);
    }
}

// Sums in 64 bits and caps the result to fit an int.
int countitem(int item)
{
    int64_t n = 0;
    for (const auto& s : inventory)
        if (s.used && s.item == item) n += s.count;
    return static_cast<int>(std::min<int64_t>(n, INT32_MAX));
}
