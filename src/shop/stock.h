// A shop's records and the rules of its stock, apart from any screen: the
// shop record (".sho"), its 50 stock entries (".stf"), the remaining stock
// the game keeps, what is on offer, buying, and the sale prices.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <string>

constexpr int stockentrywords = 42;          // the current entry (84 bytes)
constexpr int shoprecordwords = 41;          // 40 bytes read into 41 elements

namespace shopword {
constexpr int namelength = 0, lastentry = 16, services = 17, innprice = 18, innscript = 19;
}
namespace stockword {
constexpr int namelength = 0, kind = 17, number = 18, startstock = 19, buytag = 20, sellcondition = 21,
              boughttag = 22, soldtag = 23, price = 24, firsttradein = 25, firsttradeincount = 30,
              salerule = 26, saleprice = 27, exchangeitem = 28, exchangecount = 29;
}
namespace stockkind {
constexpr int item = 0, hero = 1;
}
namespace salerule {
constexpr int none = 0, unlimited = 1, restock = 2, refuse = 3;
}
// Remaining stock as the game keeps it.
namespace remaining {
constexpr int32_t unknown = 0, unlimited = -1, soldout = 1;
// The most a saved game keeps (its words are 16 bits): a larger count would
// come back from a load as a negative one, which never runs out.
constexpr int32_t most = 32767;
}
constexpr int64_t goldcapselling = 2000000000;

using StockEntry = std::array<int32_t, stockentrywords>;

struct Shop {
    int number = -1;                              // 0..99, -1 none
    std::array<int32_t, shoprecordwords> rec{};
    std::string name;
    int last = -1;                                // last stock entry, -1 none
    std::array<StockEntry, 50> entries{};
    std::array<std::string, 50> names;
};

// Loads shop n's record and stock entries. A shop number outside 0..99 is
// none (false, one debug-log line); a missing or short record reads as 0s.
// A last-entry index outside 0..49 leaves the shop without entries.
bool loadshop(int n, Shop& shop);
// Fills in the remaining stock of every entry not yet known.
void initstock(const Shop& shop);
int32_t& stockof(const Shop& shop, int e);

// An item or hero number that names a record the game has.
bool itemexists(int item);
bool heroexists(int hero);

struct TradeIn {
    int item = -1;   // none
    int count = 0;
};
std::array<TradeIn, 4> tradeins(const StockEntry& e);

// What the buy screen offers in a mode (0 items, 1 heroes).
struct Offer {
    std::bitset<50> hidden, unaffordable;
    bool any() const { return (~hidden).any(); }
};
int freeactiveplaces();
Offer offertest(const Shop& shop, int mode);

enum class BuyResult { bought, cannotafford, noroom };
// One purchase of entry e: stock, tag, gold, trade-ins, the item or hero.
// An item that would not fit in the inventory (after the trade-ins have
// gone) is refused before anything changes.
BuyResult buyentry(const Shop& shop, int mode, int e);
// Where the cursor goes when its entry is no longer offered: the previous
// offered entry, else the next, else -1.
int cursorafter(const Offer& o, int cursor, int last);

// The price line ("30 Gold and a Herb") and its split into two lines.
std::string priceline(const StockEntry& e, int mode);
std::array<std::string, 2> splitpriceline(const std::string& line);
// An item description wrapped to two lines of the details box.
std::array<std::string, 2> wrapdescription(const std::string& text);
// The level a hired hero joins at: its record's, or the party's average.
int hirelevel(int32_t recordlevel);

// Sale prices and refusals per inventory slot. Flags only ever get set
// while the screen is open.
struct SalePrices {
    std::array<int32_t, 198> price{};
    std::bitset<198> cannot;
};
void computesaleprices(const Shop& shop, SalePrices& p);
std::string saleinfo(const Shop& shop, const SalePrices& p, int slot);
// Sells one of slot's items; false when it cannot be sold.
bool sellslot(const Shop& shop, SalePrices& p, int slot);

// Gold after a change, kept within 0..cap.
void changegold(int64_t delta, int64_t cap = goldcapselling);

// An item's name (at most 8 characters), empty for none.
std::string shopitemname(int item);

// Captions the shop screens share.
struct ShopTexts {
    std::string money, hp;
    std::array<std::string, 4> places;   // equipment places 2..5
};
ShopTexts readshoptexts();
