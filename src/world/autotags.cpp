// Automatic hero and item tags: the tag numbers come from the hero and item
// records; the updates rewrite them from the roster, inventory and equipment.
#include "world/autotags.h"

#include "data/records.h"
#include "state/gamestate.h"
#include "state/session.h"

#include <array>
#include <bit>
#include <cstdint>

void loadtagtables()
{
    std::array<int32_t, herowords> hero{};
    const RecordSet heroes(lumppath("dt0"), herowords, maxheroes);
    for (int h = 0; h < maxheroes; ++h) {
        hero.fill(0);
        heroes.read(hero.data(), static_cast<int>(hero.size()), h);
        for (int i = 0; i < 4; ++i) herotags[h][i] = hero[292 + i];
    }
    std::array<int32_t, itemwords> item{};
    const RecordSet items(lumppath("itm"), itemwords, 256);
    for (int i = 0; i < 256; ++i) {
        item.fill(0);
        items.read(item.data(), static_cast<int>(item.size()), i);
        for (int t = 0; t < 4; ++t) itemtags[i][t] = item[74 + t];
    }
}

static void autotag(int32_t t, bool on)
{
    if (t >= 2) settag(t, on);
}

void updateherotags()
{
    int leader = -1;
    for (int s = 0; s < 4 && leader < 0; ++s)
        if (partyslots[s] > 0) leader = partyslots[s] - 1;
    // The party slots each hero stands in, as bits: one pass over the party
    // instead of one per hero. The tags change in the same order as before:
    // hero by hero, cleared, then set slot by slot.
    static_assert(partysize <= 64);
    std::array<uint64_t, maxheroes> slotsof{};
    for (int s = 0; s < partysize; ++s) {
        const int h = partyslots[s] - 1;
        if (h >= 0 && h < maxheroes) slotsof[h] |= uint64_t{1} << s;
    }
    for (int h = 0; h < maxheroes; ++h) {
        for (int i = 0; i < 4; ++i) autotag(herotags[h][i], false);
        for (uint64_t slots = slotsof[h]; slots != 0; slots &= slots - 1) {
            const int s = std::countr_zero(slots);
            autotag(herotags[h][0], true);
            if (herostats[s].cur[statword::hp] != 0) autotag(herotags[h][1], true);
            if (h == leader) autotag(herotags[h][2], true);
            if (s < 4) autotag(herotags[h][3], true);
        }
    }
}

void updateitemtags()
{
    for (auto& t : itemtags)
        for (int32_t v : t) autotag(v, false);
    for (const InventorySlot& slot : inventory) {
        if (!slot.used || slot.item < 0 || slot.item > 255) continue;
        autotag(itemtags[slot.item][0], true);
        autotag(itemtags[slot.item][1], true);
    }
    for (int s = 0; s < partysize; ++s)
        for (int32_t e : equipment[s]) {
            if (e < 1 || e > 256) continue;
            autotag(itemtags[e - 1][0], true);
            autotag(itemtags[e - 1][2], true);
            if (s < 4) autotag(itemtags[e - 1][3], true);
        }
}
