// Inventory slots changed in place: used flag, item, count and their text.
#include "world/inventory.h"

#include "data/records.h"
#include "gfx/text.h"
#include "state/dumpstate.h"
#include "state/gamestate.h"
#include "util/debuglog.h"

#include <algorithm>
#include <array>

// Guards additem and removeitem: a number outside 0..255 is logged and the caller then leaves the
// slots alone.
static bool validitem(int item)
{
    if (item >= 0 && item < itemcount) return true;
    debuglog("item " + std::to_string(item) + " does not exist");
    return false;
}

// The text is a stored copy of used, item and count, so it goes stale unless this runs after each
// change to them; additem and removeitem call it for each slot they change.
void rebuildslottext(int slot)
{
    if (slot < 0 || slot >= inventorysize) return;
    InventorySlot& s = inventory[slot];
    if (!s.used) {
        s.text = std::string(11, ' ');
        return;
    }
    std::array<int32_t, itemwords> rec{};
    loaditemrecord(rec.data(), static_cast<int>(rec.size()), s.item);
    std::string name = readwidetext(rec.data(), static_cast<int>(rec.size()), 0, 8, 0);
    name.resize(8, ' ');
    std::string n = numtext(s.count);
    // A one-character count text "7" becomes " 7" and "123" is cut to "23", so a used slot's text
    // has 11 characters, just like the blanks of an empty one.
    s.text = name + '\x01' + (n.size() >= 2 ? n.substr(n.size() - 2) : std::string(2 - n.size(), ' ') + n);
}

void additem(int item, int count)
{
    if (count <= 0 || !validitem(item)) return;
    for (int i = 0; i < inventorysize && count > 0; ++i) {
        InventorySlot& s = inventory[i];
        if (!s.used || s.item != item || s.count >= maxstack) continue;
        // A negative count is taken as 0, so the room is at most 99. With 95 in the slot and 10 to
        // add, 4 go in here and 6 move on to the next matching slot.
        int add = std::min(count, maxstack - std::max(s.count, 0));
        s.count = std::max(s.count, 0) + add;
        count -= add;
        rebuildslottext(i);
    }
    // Matching slots are full by now, so the rest opens new stacks: 250 of an item with no slot
    // yet become 99, 99 and 52.
    for (int i = 0; i < inventorysize && count > 0; ++i) {
        InventorySlot& s = inventory[i];
        if (s.used) continue;
        int add = std::min(count, maxstack);
        s.used = 1;
        s.item = item;
        s.count = add;
        count -= add;
        rebuildslottext(i);
    }
}

int removeitem(int item, int count)
{
    if (count <= 0 || !validitem(item)) return 0;
    int removed = 0;
    for (int i = 0; i < inventorysize && removed < count; ++i) {
        InventorySlot& s = inventory[i];
        if (!s.used || s.item != item) continue;
        // Removing 5 from stacks of 3 and 4 frees the first slot and leaves 2 in the second. A
        // used slot whose count is 0 or less gives nothing but is still freed below.
        int take = std::min(count - removed, std::max(s.count, 0));
        s.count -= take;
        removed += take;
        if (s.count <= 0) {
            s.used = 0;
            s.count = 0;
        }
        rebuildslottext(i);
    }
    return removed;
}

int countitem(int item)
{
    // Summed in 64 bits and capped on return, so large counts cannot overflow the int result.
    int64_t total = 0;
    for (const InventorySlot& s : inventory)
        if (s.used && s.item == item) total += std::max(s.count, 0);
    return static_cast<int>(std::min<int64_t>(total, 0x7fffffff));
}

static DumpSection dumpinventory("inventory", [](nlohmann::json& out) {
    nlohmann::json list = nlohmann::json::array();
    for (int i = 0; i < inventorysize; ++i)
        if (inventory[i].used)
            list.push_back({{"slot", i}, {"item", inventory[i].item}, {"count", inventory[i].count}});
    out["inventory"] = list;
});
