// Shop records, stock entries and the remaining stock the game keeps.
#include "shop/stock.h"

#include "world/herojoin.h"
#include "data/font.h"
#include "data/records.h"
#include "state/gamestate.h"
#include "state/session.h"
#include "util/arith.h"
#include "util/debuglog.h"
#include "world/inventory.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

// Bytes little-endian into sign-extended words, as far as the bytes go.
void bytestowords(const std::vector<uint8_t>& b, int32_t* out, int words)
{
    // A word needs both its bytes, so an odd last byte is dropped. Words not reached keep what the
    // caller put there, which is why callers pass zeroed arrays. Bytes FE FF give -2.
    for (int w = 0; w < words && 2 * w + 1 < static_cast<int>(b.size()); ++w)
        out[w] = static_cast<int16_t>(b[static_cast<size_t>(2 * w)] | (b[static_cast<size_t>(2 * w + 1)] << 8));
}

std::vector<uint8_t> readbytesat(const std::string& path, int64_t offset, int n)
{
    std::vector<uint8_t> b;
    std::ifstream in(path, std::ios::binary);
    if (!in || n <= 0) return b;
    in.seekg(offset);
    if (!in) return b;
    b.resize(static_cast<size_t>(n));
    in.read(reinterpret_cast<char*>(b.data()), n);
    // A read that hits the end of the file shrinks the result to the bytes that really arrived, so
    // no padding passes for data.
    b.resize(static_cast<size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    return b;
}

int64_t filesize(const std::string& path)
{
    std::error_code ec;
    auto n = std::filesystem::file_size(path, ec);
    // An unreadable or missing file counts as size 0, which makes every existence test below fail.
    return ec ? 0 : static_cast<int64_t>(n);
}

} // namespace

bool itemexists(int item)
{
    // The whole record must lie in the file: item 0 needs itemwords * 2 bytes, and a record cut
    // short counts as missing.
    return item >= 0 && item < 256 && filesize(lumppath("itm")) >= int64_t(item + 1) * itemwords * 2;
}

bool heroexists(int hero)
{
    return hero >= 0 && hero < 256 && filesize(lumppath("dt0")) >= int64_t(hero + 1) * herowords * 2;
}

bool loadshop(int n, Shop& shop)
{
    // Everything is reset first, so a refused number or a short read leaves no data of the
    // previous shop.
    shop = Shop{};
    if (n < 0 || n >= shopcount) {
        debuglog("shop " + std::to_string(n) + " does not exist");
        return false;
    }
    shop.number = n;
    bytestowords(readbytesat(lumppath("sho"), int64_t(n) * 40, 40), shop.rec.data(), 20);
    shop.name = readwidetext(shop.rec.data(), shoprecordwords, shopword::namelength, 15, 0);
    const int last = shop.rec[shopword::lastentry];
    if (last < 0 || last >= shopstockentries) {
        if (last != 0) debuglog("shop " + std::to_string(n) + ": last stock entry " + std::to_string(last) + " out of range");
        shop.last = last == 0 ? 0 : -1;
    } else {
        shop.last = last;
    }
    // Every entry keeps the size the game was made with; words past it read 0.
    const int size = storedrecordsize(1);
    if (size <= 0) debuglog("shop stock entries of size 0: none read");
    // The stored size sets the step between entries, while take limits what is read to the 84
    // bytes an entry can hold. With size 64, entry 2 of shop 3 starts at (150 + 2) * 64 = 9728 and
    // fills 32 words.
    const int take = std::min(size, stockentrywords * 2);
    for (int e = 0; e <= shop.last && size > 0; ++e) {
        auto b = readbytesat(lumppath("stf"), (int64_t(n) * shopstockentries + e) * size, take);
        bytestowords(b, shop.entries[static_cast<size_t>(e)].data(), stockentrywords);
    }
    for (int e = 0; e <= shop.last; ++e) {
        const StockEntry& w = shop.entries[static_cast<size_t>(e)];
        std::string s;
        // Names hold one character per word from word 1. The cap of 16 keeps a bad length from
        // running into the kind at word 17.
        for (int k = 1; k <= std::min<int>(w[stockword::namelength], 16); ++k)
            if (w[static_cast<size_t>(k)] >= 0 && w[static_cast<size_t>(k)] <= 255) s += static_cast<char>(w[static_cast<size_t>(k)]);
        shop.names[static_cast<size_t>(e)] = s;
    }
    return true;
}

int32_t& stockof(const Shop& shop, int e)
{
    // Nothing is range-checked here: the shop must have a valid number and e must be one of its
    // entries. The reference is to the kept stock itself, so writing to it changes the game state.
    return shopstock[static_cast<size_t>(shop.number)][static_cast<size_t>(e)];
}

void initstock(const Shop& shop)
{
    if (shop.number < 0) return;
    for (int e = 0; e <= shop.last; ++e) {
        int32_t& r = stockof(shop, e);
        // Counts already known are left alone, so what was sold on earlier visits stays sold.
        if (r != remaining::unknown) continue;
        const int32_t start = shop.entries[static_cast<size_t>(e)][stockword::startstock];
        // The count is kept one higher than the stock, since 0 means unknown and 1 sold out. A
        // start of 5 is kept as 6, a start of 0 as 1, and -1 stays unlimited.
        r = start >= 0 ? std::min(start + 1, remaining::most) : start;
    }
}

std::array<TradeIn, 4> tradeins(const StockEntry& e)
{
    // Pairs of item word and count word. The first count sits at 30, apart from its item, because
    // words 26 to 29 hold the sale fields.
    static constexpr int at[4][2] = {{25, 30}, {31, 32}, {33, 34}, {35, 36}};
    std::array<TradeIn, 4> t;
    for (int i = 0; i < 4; ++i) {
        const int32_t item = e[static_cast<size_t>(at[i][0])];
        if (item <= 0) continue;
        // Items are stored one higher, with 0 for none, and counts one lower: words 8 and 2 mean
        // three of item 7.
        t[static_cast<size_t>(i)].item = item - 1;
        // A count below one is taken as one: nothing trades for less.
        t[static_cast<size_t>(i)].count = std::max(e[static_cast<size_t>(at[i][1])] + 1, 1);
    }
    return t;
}

int freeactiveplaces()
{
    int n = 4;
    for (int s = 0; s < 4; ++s)
        if (partyslots[static_cast<size_t>(s)] > 0) --n;
    return n;
}

Offer offertest(const Shop& shop, int mode)
{
    Offer o;
    // Entries past the shop's last one stay hidden, so any() and the cursor search never find
    // them.
    o.hidden.set();
    for (int e = 0; e <= shop.last; ++e) {
        const StockEntry& w = shop.entries[static_cast<size_t>(e)];
        const int kind = w[stockword::kind];
        // The tests on the game's files are skipped for an entry that is hidden anyway, which also
        // keeps it out of the debug log.
        bool hide = stockof(shop, e) == remaining::soldout || kind != mode || !istag(w[stockword::buytag], true);
        if (!hide) {
            const bool exists = kind == stockkind::hero ? heroexists(w[stockword::number]) : itemexists(w[stockword::number]);
            bool tradesok = true;
            for (const TradeIn& t : tradeins(w))
                if (t.item >= 0 && !itemexists(t.item)) tradesok = false;
            if (!exists || !tradesok) {
                debuglog("shop " + std::to_string(shop.number) + " entry " + std::to_string(e) + " names a missing " +
                         (exists ? "trade-in item" : kind == stockkind::hero ? "hero" : "item") + ": hidden");
                hide = true;
            }
        }
        o.hidden[static_cast<size_t>(e)] = hide;
        bool cannot = gold < w[stockword::price];
        for (const TradeIn& t : tradeins(w))
            if (t.item >= 0 && countitem(t.item) < t.count) cannot = true;
        // A hero can only be hired while one of the four active places is free. Such an entry
        // stays visible but cannot be bought.
        if (kind == stockkind::hero && freeactiveplaces() == 0) cannot = true;
        o.unaffordable[static_cast<size_t>(e)] = cannot;
    }
    return o;
}

void changegold(int64_t delta, int64_t cap)
{
    // The sum is made in 64 bits, so it cannot overflow before it is clamped.
    gold = static_cast<int32_t>(std::clamp<int64_t>(int64_t(gold) + delta, 0, cap));
}

namespace {

// Whether one more of item fits once the trade-ins have left: the real
// inventory is tried on and put back.
bool roomforitem(int item, const std::array<TradeIn, 4>& trades)
{
    // removeitem works on the global inventory, so a full copy is kept and must be restored before
    // returning.
    const auto keep = inventory;
    for (const TradeIn& t : trades)
        if (t.item >= 0) removeitem(t.item, t.count);
    bool room = false;
    // Room is an empty slot or a stack of the same item below maxstack. Trading away the last of a
    // stack can thus make the room.
    for (const InventorySlot& s : inventory)
        if (!s.used || (s.item == item && s.count < maxstack)) room = true;
    inventory = keep;
    return room;
}

} // namespace

BuyResult buyentry(const Shop& shop, int mode, int e)
{
    if (e < 0 || e > shop.last) return BuyResult::cannotafford;
    // The offer is worked out afresh, so the purchase is judged by the present gold, stock and
    // inventory, not by what the screen last drew.
    const Offer o = offertest(shop, mode);
    if (o.hidden[static_cast<size_t>(e)] || o.unaffordable[static_cast<size_t>(e)]) return BuyResult::cannotafford;
    const StockEntry& w = shop.entries[static_cast<size_t>(e)];
    const auto trades = tradeins(w);
    const bool hero = w[stockword::kind] == stockkind::hero;
    // The last check before anything changes; from here on the purchase goes through. Heroes skip
    // it, as offertest has already looked for a free place.
    if (!hero && !roomforitem(w[stockword::number], trades)) return BuyResult::noroom;

    int32_t& r = stockof(shop, e);
    // A count of 2 drops to 1, which is sold out. Unlimited stock, at -1, is not touched.
    if (r > 1) --r;
    // The sign chooses the action: 7 turns tag 7 on, -7 turns it off, and 0 does nothing.
    if (const int32_t t = w[stockword::boughttag]; t != 0) settag(t > 0 ? t : -t, t > 0);
    changegold(-int64_t(w[stockword::price]));
    // Trade-ins must leave before the item arrives, because roomforitem counted the slots they
    // free.
    for (const TradeIn& t : trades)
        if (t.item >= 0) removeitem(t.item, t.count);
    if (!hero) {
        additem(w[stockword::number], 1);
    } else {
        // The first free slot is taken, and offertest made sure one of the first four is free, so
        // the hero lands in the active party. Slots hold hero numbers plus one.
        for (int s = 0; s < 38; ++s) {
            if (partyslots[static_cast<size_t>(s)] > 0) continue;
            addhero(w[stockword::number] + 1, s);
            break;
        }
    }
    return BuyResult::bought;
}

int cursorafter(const Offer& o, int cursor, int last)
{
    if (cursor >= 0 && cursor <= last && !o.hidden[static_cast<size_t>(cursor)]) return cursor;
    // Searches backwards first: with entries 0 and 3 offered and the cursor on 2, it goes to 0. A
    // cursor of -1 skips this loop and the next one starts at entry 0.
    for (int e = std::min(cursor, last + 1) - 1; e >= 0; --e)
        if (!o.hidden[static_cast<size_t>(e)]) return e;
    for (int e = std::max(cursor + 1, 0); e <= last; ++e)
        if (!o.hidden[static_cast<size_t>(e)]) return e;
    return -1;
}

std::string shopitemname(int item)
{
    std::array<int32_t, itemwords> rec{};
    // The zeroed record gives a name length of 0, so an item number out of range yields an empty
    // name.
    if (item >= 0 && item < 256) loaditemrecord(rec.data(), itemwords, item);
    return readwidetext(rec.data(), itemwords, 0, 8, 0);
}

std::string priceline(const StockEntry& e, int mode)
{
    std::string line;
    if (e[stockword::price] > 0) line = std::to_string(e[stockword::price]) + " " + readglobaltext(32, "", 10);
    for (const TradeIn& t : tradeins(e)) {
        if (t.item < 0) continue;
        // The opening words appear only when there is no gold price before the first trade-in.
        // With the default words, two Herbs alone read "Trade for 2 Herb".
        if (!line.empty())
            line += " " + (t.count == 1 ? readglobaltext(81, "and a", 10) : readglobaltext(153, "and", 10)) + " ";
        else
            line = (mode == 0 ? readglobaltext(85, "Trade for", 20) : readglobaltext(87, "Joins for", 20)) + " ";
        line += t.count == 1 ? shopitemname(t.item) : std::to_string(t.count) + " " + shopitemname(t.item);
    }
    return line;
}

std::array<std::string, 2> splitpriceline(const std::string& line)
{
    if (line.size() <= 38) return {line, ""};
    // Takes the last space that leaves at most 38 characters on the first line. Below index 20 it
    // gives up and keeps the line whole.
    for (int i = 38; i >= 20; --i)
        if (line[static_cast<size_t>(i)] == ' ') return {line.substr(0, static_cast<size_t>(i)), line.substr(static_cast<size_t>(i) + 1)};
    return {line, ""};
}

std::array<std::string, 2> wrapdescription(const std::string& text)
{
    if (text.size() <= 17) return {text, ""};
    // Looks backwards for a place to break. A space is dropped, while other marks stay with the
    // first line: "Restores hit points" breaks at index 12 into "Restores hit" and "points".
    for (int i = std::min<int>(18, static_cast<int>(text.size()) - 1); i >= 1; --i) {
        const char c = text[static_cast<size_t>(i)];
        if (c != ' ' && c != '-' && c != ',' && c != '.') continue;
        std::string first = text.substr(0, static_cast<size_t>(i) + 1);
        if (!first.empty() && first.back() == ' ') first.pop_back();
        return {first.substr(0, 18), text.substr(static_cast<size_t>(i) + 1)};
    }
    return {text.substr(0, 18), ""};
}

int hirelevel(int32_t recordlevel)
{
    if (recordlevel >= 0) return recordlevel;
    int n = 0;
    int64_t sum = 0;
    for (int s = 0; s < 4; ++s) {
        if (partyslots[static_cast<size_t>(s)] <= 0) continue;
        sum += herostats[static_cast<size_t>(s)].cur[statword::level];
        ++n;
    }
    // Only filled active places count, and an empty party gives 0 rather than a division by zero.
    // Halves go to the even number: levels 4 and 5 average 4.5 and give 4.
    return n == 0 ? 0 : roundhalfeven(static_cast<double>(sum) / n);
}

ShopTexts readshoptexts()
{
    ShopTexts t;
    t.money = readglobaltext(32, "", 10);
    t.hp = readglobaltext(0, "", 10);
    for (int i = 0; i < 4; ++i) t.places[static_cast<size_t>(i)] = readglobaltext(25 + i, "", 10);
    return t;
}
