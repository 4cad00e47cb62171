// The buy and hire screen: the shop's list on the left, the details of the
// entry under the cursor on the right, the price along the bottom.
#include "world/levels.h"
#include "data/font.h"
#include "data/palette.h"
#include "data/records.h"
#include "data/spriteset.h"
#include "gfx/input.h"
#include "gfx/sprite.h"
#include "gfx/text.h"
#include "gfx/video.h"
#include "shop/shopscreens.h"
#include "state/gamestate.h"
#include "world/autotags.h"
#include "world/party.h"

#include <algorithm>

namespace {

const int heroframewords = spritekinds[spritetype::hero].bufferwords();
// The frame shown at each value of preview_. The numbers must stay below 4, the count of frames
// that enter makes room for.
constexpr int previewframes[16] = {1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 2, 2, 3, 3, 0};

bool pressed(int c) { return ctrl[static_cast<size_t>(c)] > 1; }

} // namespace

// The message ages by being drawn: each call uses up one frame, and at zero nothing is painted.
// Parity must be 0 or 1, since it picks between two neighbouring colours to make the text flash.
void ShopMessage::draw(int parity, int page)
{
    if (frames <= 0) return;
    --frames;
    const int w = 8 * static_cast<int>(text.size()) + 8;
    centerbox(160, 178, w, 12, style, page);
    edgeprint(text, centretextx(text, 160), 173, uilook[static_cast<size_t>(3 + parity)], page);
}

BuyScreen::BuyScreen(Shop& shop, int mode) : shop_(shop), mode_(mode) {}

// The order matters: stock is set up before the offer is tested, the cursor is chosen from that
// offer, and sprite_ has its four frames before builddetails loads into it.
void BuyScreen::enter()
{
    texts_ = readshoptexts();
    instock_ = readglobaltext(97, "in stock", 20);
    initstock(shop_);
    offer = offertest(shop_, mode_);
    cursor = cursorafter(offer, 0, shop_.last);
    sprite_.assign(static_cast<size_t>(heroframewords * 4), 0);
    builddetails();
}

// Steps over hidden entries: with 3 and 4 hidden, down from 2 lands on 5. At either end the cursor
// stays put, and false tells step there is nothing to rebuild. dir must not be 0, or a hidden
// entry would hold the loop forever.
bool BuyScreen::move(int dir)
{
    for (int e = cursor + dir; e >= 0 && e <= shop_.last; e += dir) {
        if (offer.hidden[static_cast<size_t>(e)]) continue;
        cursor = e;
        return true;
    }
    return false;
}

// draw paints the details and price cached here, so this must run after a change of cursor.
// Everything is cleared first, so nothing of the last entry lingers in a line that is not set, and
// without a cursor the panel stays blank.
void BuyScreen::builddetails()
{
    details = {};
    price = {};
    heropicture_ = false;
    if (cursor < 0) return;
    const StockEntry& w = shop_.entries[static_cast<size_t>(cursor)];
    details[0] = shop_.names[static_cast<size_t>(cursor)];
    price = splitpriceline(priceline(w, mode_));
    const ShopTexts& t = texts_;
    if (mode_ == shopmode::buy) {
        std::array<int32_t, itemwords> rec{};
        loaditemrecord(rec.data(), itemwords, w[stockword::number]);
        // 1 is the weapon place, and 2 to 5 map to places 0 to 3. Other values leave the line
        // empty.
        const int place = rec[49];
        if (place == 1) details[3] = readglobaltext(99, "Equip:", 10) + " " + readglobaltext(38, "Weapon", 10);
        else if (place >= 2 && place <= 5)
            details[3] = readglobaltext(99, "Equip:", 10) + " " + t.places[static_cast<size_t>(place - 2)];
        auto d = wrapdescription(readwidetext(rec.data(), itemwords, 9, 40, 0));
        details[1] = d[0];
        details[2] = d[1];
        return;
    }
    std::array<int32_t, herowords> hero{};
    loadherorecord(hero.data(), herowords, w[stockword::number]);
    std::array<int32_t, itemwords> weapon{};
    // Outside 0 to 255 the record stays all zero, so the weapon adds nothing to the hit points
    // below.
    if (hero[22] >= 0 && hero[22] < 256) loaditemrecord(weapon.data(), itemwords, hero[22]);
    const int level = hirelevel(hero[21]);
    const int64_t hp = int64_t(statatlevel(level, hero[23], hero[24])) + weapon[54];
    details[3] = std::to_string(hp) + " " + t.hp;
    // The battle picture is staged in page 2, which holds the walkabout's
    // sprites; the rows are put back as they were.
    const Page keep = vpage(2);
    std::fill(vpage(2).begin(), vpage(2).begin() + pagewidth * 40, static_cast<uint8_t>(0));
    loadspriteframes(sprite_.data(), static_cast<int>(sprite_.size()), 0, spritetype::hero, hero[17], 0, 4, 2, 0);
    vpage(2) = keep;
    loadpal16(palette_.data(), static_cast<int>(palette_.size()), 0, hero[18], spritetype::hero, hero[17]);
    heropicture_ = true;
    // This only tells the player; whether the hire goes through is decided by buyentry.
    if (freeactiveplaces() == 0) details[1] = readglobaltext(100, "No Room in Party", 20);
}

bool BuyScreen::step()
{
    parity_ ^= 1;
    // Moves on at every second step, so the 16 frames take 32 steps.
    if (parity_ == 1) preview_ = (preview_ + 1) % 16;
    if (cursor < 0) return false;   // nothing on offer
    if (pressed(control::up) && move(-1)) {
        // Going up can pass the top of the view, so top follows at once; going down is settled by
        // draw, which scrolls.
        top = std::min(cursor, top);
        builddetails();
    }
    if (pressed(control::down) && move(1)) builddetails();
    if (pressed(control::menu)) {
        loadherosprites();
        return false;
    }
    if (pressed(control::use)) {
        const std::string& name = shop_.names[static_cast<size_t>(cursor)];
        switch (buyentry(shop_, mode_, cursor)) {
        case BuyResult::cannotafford:
            message.show((mode_ == shopmode::buy ? readglobaltext(89, "Cannot Afford", 20) : readglobaltext(91, "Cannot Hire", 20)) +
                             " " + name, 3);
            break;
        case BuyResult::noroom:
            message.show("No room for " + name, 3);
            break;
        case BuyResult::bought:
            if (mode_ == shopmode::buy) message.show(readglobaltext(93, "Purchased", 20) + " " + name, 4);
            else message.show(name + " " + readglobaltext(95, "Joined!", 20), 4);
            // A purchase can change tags, gold and stock, so tags are refreshed first and the
            // offer is tested again. The bought entry may be hidden by then, so the cursor is
            // chosen anew, and a negative result closes the screen.
            updateherotags();
            updateitemtags();
            offer = offertest(shop_, mode_);
            cursor = cursorafter(offer, cursor, shop_.last);
            if (cursor < 0) {
                loadherosprites();
                return false;
            }
            top = std::min(top, cursor);
            builddetails();
            break;
        }
    }
    return true;
}

void BuyScreen::draw(int page)
{
    copypage(3, page);
    centerbox(80, 94, 150, 168, 1, page);
    centerbox(240, 94, 150, 168, 1, page);
    const std::string money = numtext(gold) + " " + texts_.money;
    centerbox(240, 20, 8 * static_cast<int>(money.size()) + 8, 12, 4, page);
    edgeprint(money, centretextx(money, 240), 15, uilook[13], page);
    if (cursor >= 0) {
        const int colours[4] = {1, 2, 2, 1};
        for (int i = 0; i < 4; ++i)
            edgeprint(details[static_cast<size_t>(i)], centretextx(details[static_cast<size_t>(i)], 240), 30 + 10 * i,
                      uilook[static_cast<size_t>(colours[i])], page);
        // The stock value is one more than what is left: 4 shows 3, while 1 or less shows no line.
        const int32_t left = stockof(shop_, cursor);
        if (left > 1) {
            const std::string s = " " + std::to_string(left - 1) + " " + instock_ + " ";
            edgeprint(s, centretextx(s, 240), 70, uilook[1], page);
        }
    }
    if (heropicture_) {
        centerbox(240, 130, 36, 44, 4, page);
        drawsprite(sprite_.data(), static_cast<int>(sprite_.size()), previewframes[preview_] * heroframewords,
                   palette_.data(), static_cast<int>(palette_.size()), 0, 224, 110, page, true);
    }
    // The list: the offered entries from the first shown, at most 15 lines;
    // the view moves on until the cursor's line is on it.
    for (;;) {
        int k = 0, cursorline = -1;
        for (int e = top; e <= shop_.last; ++e)
            if (!offer.hidden[static_cast<size_t>(e)]) {
                if (e == cursor) cursorline = k;
                ++k;
            }
        if (cursor < 0 || (cursorline >= 0 && cursorline < 15)) break;
        int next = top + 1;
        while (next <= shop_.last && offer.hidden[static_cast<size_t>(next)]) ++next;
        // Without this stop, top could pass the cursor, and its line would never be found.
        if (next > cursor) { top = cursor; break; }
        top = next;
    }
    int k = 0;
    for (int e = top; e <= shop_.last && k < 15; ++e) {
        if (offer.hidden[static_cast<size_t>(e)]) continue;
        const bool cannot = offer.unaffordable[static_cast<size_t>(e)];
        int c = cannot ? 2 : 1;
        // Under the cursor the colour alternates: between 3 and 4 normally, between 1 and 2 for an
        // entry that can't be afforded.
        if (e == cursor) c = cannot ? 1 + parity_ : 3 + parity_;
        edgeprint(shop_.names[static_cast<size_t>(e)], 10, 15 + 10 * k, uilook[static_cast<size_t>(c)], page);
        ++k;
    }
    if (cursor >= 0) {
        const bool two = !price[1].empty();
        const int len = static_cast<int>(std::max(price[0].size(), price[1].size()));
        centerbox(160, 186, 8 * len + 8, two ? 22 : 12, 1, page);
        edgeprint(price[0], centretextx(price[0], 160), two ? 177 : 182, uilook[13], page);
        if (two) edgeprint(price[1], centretextx(price[1], 160), 187, uilook[13], page);
    }
    // Drawn last, since its box overlaps the price box.
    message.draw(parity_, page);
}

void shopbuy(Shop& shop, int mode)
{
    BuyScreen s(shop, mode);
    runscreen(s);
}
