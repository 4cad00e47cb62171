// The sell screen: the whole inventory in three columns, one item sold at
// a time.
#include "data/font.h"
#include "gfx/input.h"
#include "gfx/text.h"
#include "gfx/video.h"
#include "shop/shopscreens.h"
#include "state/gamestate.h"
#include "world/party.h"

namespace {

bool pressed(int c) { return ctrl[static_cast<size_t>(c)] > 1; }

} // namespace

SellScreen::SellScreen(Shop& shop) : shop_(shop) {}

void SellScreen::enter()
{
    texts_ = readshoptexts();
    initstock(shop_);
    // Starting from a blank table matters because refusal flags are only added, so old ones would
    // outlive a second entry.
    prices = SalePrices{};
    computesaleprices(shop_, prices);
    info = saleinfo(shop_, prices, cursor);
}

bool SellScreen::step()
{
    parity_ ^= 1;
    bool leave = false;
    if (pressed(control::menu)) leave = true;
    if (pressed(control::use) && cursor >= 0 && cursor < inventorysize) {
        InventorySlot& s = inventory[static_cast<size_t>(cursor)];
        if (s.used && !prices.cannot[static_cast<size_t>(cursor)]) {
            // The name is read before the sale, since s refers to the live slot and selling may
            // change its text.
            message.show(readglobaltext(84, "Sold", 10) + " " + s.text.substr(0, 8), 4);
            sellslot(shop_, prices, cursor);
            // Price and refusal may differ after the sale, so the line is built again although the
            // cursor stayed put.
            info = saleinfo(shop_, prices, cursor);
        }
    }
    bool moved = false;
    if (pressed(control::up) && cursor >= 3) {
        cursor -= 3;
        if (cursor < top) top -= 3;
        moved = true;
    }
    // The last slot is 197, so 194 is the highest from which a step of three stays inside the
    // inventory.
    if (pressed(control::down) && cursor <= 194) {
        cursor += 3;
        // The window shows 63 slots, 21 rows of three. Moving from 60 to 63 with top 0 passes 62,
        // so top becomes 3.
        if (cursor > top + 62) top += 3;
        moved = true;
    }
    if (pressed(control::left)) {
        // Left and right wrap within the row: from slot 3 left goes to 5, from 5 to 4. The row
        // never changes, so top needs no update.
        cursor += cursor % 3 == 0 ? 2 : -1;
        moved = true;
    }
    if (pressed(control::right)) {
        cursor += cursor % 3 == 2 ? -2 : 1;
        moved = true;
    }
    if (moved) info = saleinfo(shop_, prices, cursor);
    if (leave) {
        loadherosprites();
        return false;
    }
    return true;
}

void SellScreen::draw(int page)
{
    copypage(3, page);
    centerbox(160, 92, 304, 176, 1, page);
    for (int i = top; i < top + 63 && i < inventorysize; ++i) {
        const bool cannot = prices.cannot[static_cast<size_t>(i)];
        int fg = cannot ? 2 : 1, bg = 0;
        if (i == cursor) {
            fg = cannot ? 16 : 3 + parity_;
            bg = 8;
        }
        textcolor(uilook[static_cast<size_t>(fg)], uilook[static_cast<size_t>(bg)]);
        // Slot 65 with top 3 is column 2, row 20, so it prints at x 212, y 172.
        printstr(inventory[static_cast<size_t>(i)].text, (i % 3) * 96 + 20, (i - top) / 3 * 8 + 12, page);
    }
    centerfuz(160, 180, 312, 20, 4, page);
    edgeprint(info, centretextx(info, 160), 175, uilook[13], page);
    const std::string money = numtext(gold) + " " + texts_.money;
    edgeprint(money, 310 - 8 * static_cast<int>(money.size()), 1, uilook[16], page);
    message.draw(parity_, page);
}

void shopsell(Shop& shop)
{
    SellScreen s(shop);
    runscreen(s);
}
