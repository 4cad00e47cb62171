// The sell screen's rules: what each inventory slot fetches, the line that
// says so, and one sale.
#include "data/font.h"
#include "data/records.h"
#include "gfx/text.h"
#include "shop/stock.h"
#include "state/gamestate.h"
#include "world/autotags.h"
#include "world/inventory.h"

#include <array>



// Fills p for the slots in use. Flags in p.cannot are only raised here, so one that is already set
// stays set.
void computesaleprices(const Shop& shop, SalePrices& p)
{
    for (int slot = 0; slot < inventorysize; ++slot) {
        const InventorySlot& s = inventory[static_cast<size_t>(slot)];
        if (!s.used) continue;
        std::array<int32_t, itemwords> rec{};
        loaditemrecord(rec.data(), itemwords, s.item);
        if (rec[73] == 2) p.cannot[static_cast<size_t>(slot)] = true;
        // Integer division cuts toward zero, so an odd negative needs one less: -5 gives -3, while
        // 5 gives 2.
        int32_t price = rec[46] / 2 - (rec[46] < 0 && rec[46] % 2 != 0 ? 1 : 0);   // rounded down
        // A matching item entry in the shop replaces the half price; with several, the last one
        // sets it, but a single refusal is enough to bar the sale.
        for (int e = 0; e <= shop.last; ++e) {
            const StockEntry& w = shop.entries[static_cast<size_t>(e)];
            if (w[stockword::number] != s.item) continue;
            if (w[stockword::sellcondition] != 0 && !istag(w[stockword::sellcondition], true)) p.cannot[static_cast<size_t>(slot)] = true;
            if (w[stockword::kind] != stockkind::item) continue;
            price = w[stockword::saleprice];
            if (w[stockword::salerule] == salerule::refuse) p.cannot[static_cast<size_t>(slot)] = true;
        }
        p.price[static_cast<size_t>(slot)] = price;
    }
}

std::string saleinfo(const Shop& shop, const SalePrices& p, int slot)
{
    if (slot < 0 || slot >= inventorysize) return "";
    const InventorySlot& s = inventory[static_cast<size_t>(slot)];
    if (!s.used) return "";
    if (p.cannot[static_cast<size_t>(slot)]) return readglobaltext(75, "CANNOT SELL", 20);
    std::string line;
    if (p.price[static_cast<size_t>(slot)] > 0)
        line = readglobaltext(77, "Worth", 20) + numtext(p.price[static_cast<size_t>(slot)]) + " " + readglobaltext(32, "", 10);
    // exchangeitem is stored one up, with 0 or less for none, and exchangecount one down: 5 and 2
    // stand for three of item 4. The sum is widened to 64 bits so that the largest count can't
    // overflow.
    for (int e = 0; e <= shop.last; ++e) {
        const StockEntry& w = shop.entries[static_cast<size_t>(e)];
        if (w[stockword::kind] != stockkind::item || w[stockword::number] != s.item || w[stockword::exchangeitem] <= 0) continue;
        const int32_t more = w[stockword::exchangecount];
        if (line.empty()) line = readglobaltext(79, "Trade for", 20) + " ";
        else line += " " + (more > 0 ? readglobaltext(153, "and", 10) : readglobaltext(81, "and a", 10)) + " ";
        if (more > 0) line += std::to_string(int64_t(more) + 1) + " ";
        line += shopitemname(w[stockword::exchangeitem] - 1);
    }
    if (line.empty()) line = readglobaltext(82, "Worth Nothing", 20);
    return line;
}

bool sellslot(const Shop& shop, SalePrices& p, int slot)
{
    if (slot < 0 || slot >= inventorysize) return false;
    InventorySlot& s = inventory[static_cast<size_t>(slot)];
    if (!s.used || p.cannot[static_cast<size_t>(slot)]) return false;
    // Copied so that the loop keeps comparing with the item sold, even if additem changes the
    // inventory.
    const int item = s.item;
    changegold(p.price[static_cast<size_t>(slot)], goldcapselling);
    for (int e = 0; e <= shop.last; ++e) {
        const StockEntry& w = shop.entries[static_cast<size_t>(e)];
        if (w[stockword::kind] != stockkind::item || w[stockword::number] != item) continue;
        // The sign gives the new state: 7 turns tag 7 on, -7 turns it off, and 0 leaves tags
        // alone.
        if (const int32_t t = w[stockword::soldtag]; t != 0) settag(t > 0 ? t : -t, t > 0);
        if (w[stockword::exchangeitem] > 0) additem(w[stockword::exchangeitem] - 1, w[stockword::exchangecount] + 1);
        int32_t& r = stockof(shop, e);
        // A stock value is one more than what is left, as the buy screen shows it: 3 means two
        // left, and restocking makes it 4. Values of 0 or below, and those at the ceiling, are not
        // raised.
        if (w[stockword::salerule] == salerule::unlimited) r = remaining::unlimited;
        else if (w[stockword::salerule] == salerule::restock && r > 0 && r < remaining::most) ++r;
    }
    // One of the slot's items leaves.
    s.count -= 1;
    if (s.count <= 0) {
        s.used = 0;
        s.count = 0;
    }
    rebuildslottext(slot);
    updateitemtags();
    // Prices come after the tags, because sale conditions read tags that this sale may have
    // changed.
    computesaleprices(shop, p);
    return true;
}
