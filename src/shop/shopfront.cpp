// The shop front (the menu of a shop's services over a picture of the map)
// and the inn.
#include "data/font.h"
#include "gfx/input.h"
#include "gfx/text.h"
#include "gfx/tilemap.h"
#include "gfx/video.h"
#include "menus/menus.h"
#include "save/savegame.h"
#include "save/slotmenu.h"
#include "script/scriptengine.h"
#include "shop/shopscreens.h"
#include "state/gamestate.h"
#include "state/session.h"
#include "util/debuglog.h"
#include "world/party.h"
#include "world/textbox.h"
#include "world/walkabout.h"

#include <algorithm>
#include <cstdlib>

namespace {

bool pressed(int c) { return ctrl[static_cast<size_t>(c)] > 1; }

namespace service {
constexpr int buy = 0, sell = 1, hire = 2, inn = 3, equip = 4, save = 5, map = 6, team = 7;
}

// The backdrop: the map's first layer, without heroes or NPCs.
void drawbackdrop()
{
    // Page 3 first holds the tileset for drawmap, then is overwritten by the finished picture,
    // which the draw methods copy each time. A later map drawing therefore needs the tileset
    // loaded again.
    loadpage(lumppath("til"), gmap[mapword::tileset], 3);
    setmapdata(maptiles, mappass, 0, 0);
    drawmap(camerax, cameray, 0, 0, drawpage, false);
    copypage(drawpage, 3);
}

// After the fade in, keys pressed while it ran are not new presses.
void fadeinagain(Screen& s)
{
    // The qualified name picks the base version; a virtual call would come straight back here.
    s.Screen::fadingin();
    setkeys();
}

} // namespace

InnScreen::InnScreen(int price, int fadein) : price_(price) { fadecountdown = fadein; }

void InnScreen::enter()
{
    // 0 means not paid; only a payment makes it -1. choice is left alone, as innscreen has already
    // set it.
    result = 0;
    texts_ = readshoptexts();
    costs_ = readglobaltext(143, "THE INN COSTS", 20);
    have_ = readglobaltext(145, "You have", 20);
    answers_ = {readglobaltext(49, "Pay", 10), readglobaltext(50, "Cancel", 10)};
}

void InnScreen::fadingin() { fadeinagain(*this); }

bool InnScreen::step()
{
    parity_ ^= 1;
    if (pressed(control::menu)) {
        // Set so that the caller sees Cancel even if the cursor was on Pay.
        choice = 1;
        return false;
    }
    // With two answers, any direction is a flip between 0 and 1.
    if (pressed(control::up) || pressed(control::down) || pressed(control::left) || pressed(control::right))
        choice = 1 - choice;
    // Choosing Pay without enough gold does nothing, and the screen stays open.
    if (pressed(control::use)) {
        if (choice == 1) return false;
        // A negative price pays the party to stay: the gold still keeps to its range.
        if (gold >= price_) {
            // Widened before negating, as the lowest 32-bit price has no positive counterpart. A
            // price of 30 passes -30, and a price of -30 passes 30.
            changegold(-int64_t(price_));
            result = -1;
            return false;
        }
    }
    return true;
}

void InnScreen::draw(int page)
{
    copypage(3, page);
    const std::string& money = texts_.money;
    for (int i = 0; i < 4; ++i) {
        if (partyslots[static_cast<size_t>(i)] <= 0) continue;
        const std::string& name = heronames[static_cast<size_t>(i)];
        // Right-aligned to x 128 at 8 pixels a letter: a name of six letters starts at 80.
        edgeprint(name, 128 - 8 * static_cast<int>(name.size()), 10 * i + 5, uilook[13], page);
        const HeroStats& h = herostats[static_cast<size_t>(i)];
        const std::string hp = std::to_string(std::llabs(h.cur[statword::hp])) + "/" + std::to_string(std::llabs(h.max[statword::hp]));
        edgeprint(hp, 136, 10 * i + 5, uilook[13], page);
    }
    centerfuz(160, 90, 200, 60, 1, page);
    rectangle(130, 92, 60, 22, uilook[7], page);
    const std::string costs = costs_ + numtext(price_) + " " + money;
    const std::string have = have_ + numtext(gold) + " " + money;
    edgeprint(costs, 160 - 4 * static_cast<int>(costs.size()), 70, uilook[13], page);
    edgeprint(have, 160 - 4 * static_cast<int>(have.size()), 80, uilook[13], page);
    for (int i = 0; i < 2; ++i)
        edgeprint(answers_[static_cast<size_t>(i)], 160 - 4 * static_cast<int>(answers_[static_cast<size_t>(i)].size()), 94 + 8 * i,
                  uilook[static_cast<size_t>(i == choice ? 3 + parity_ : 1)], page);
}

// choice and fadein go in as starting values and come back updated. The return value is -1 when
// the stay was paid for, otherwise 0.
int innscreen(int& choice, int price, int& fadein)
{
    InnScreen s(price, fadein);
    s.choice = choice;
    runscreen(s);
    choice = s.choice;
    fadein = s.fadecountdown;
    return s.result;
}

ShopFront::ShopFront(int n, int fadein)
{
    fadecountdown = fadein;
    loadshop(n, shop);
}

void ShopFront::enter()
{
    static constexpr int captions[8][2] = {{70, 0}, {71, 1}, {73, 2}, {72, 3}, {63, 4}, {66, 5}, {68, 6}, {65, 7}};
    static const char* defaults[8] = {"Buy", "Sell", "Hire", "Inn", "Equip", "Save", "Map", "Team"};
    entries.clear();
    // Bit k of the services word offers service k: 9 gives Buy and Inn. A negative shop number
    // offers none.
    for (int k = 0; k < 8; ++k)
        if (shop.number >= 0 && (shop.rec[shopword::services] >> k) & 1)
            entries.emplace_back(readglobaltext(captions[k][0], defaults[k], 10), captions[k][1]);
    // Counted before Exit is added, or a shop with one service would not be seen as single.
    single = entries.size() == 1;
    if (entries.empty()) return;
    entries.emplace_back(readglobaltext(74, "Exit", 10), -1);
    drawbackdrop();
}

// False closes the front; only a started inn script causes that.
bool ShopFront::runservice(int code)
{
    switch (code) {
    case service::buy: shopbuy(shop, shopmode::buy); break;
    case service::sell: shopsell(shop); break;
    case service::hire: shopbuy(shop, shopmode::hire); break;
    case service::inn: {
        int choice = 0;
        // Anything but -1 means no payment, so neither healing nor script follows.
        if (innscreen(choice, shop.rec[shopword::innprice], fadecountdown) != -1) break;
        if (choice == 0) healparty();
        if (shop.rec[shopword::innscript] > 0) {
            // The front closes once the script has started. With no inn script, the screen fades
            // out instead, and the countdown of 1 sets up the fade back in.
            if (startscript(shop.rec[shopword::innscript], topscript + 1, true, "inn", 1) == 1) return false;
        } else {
            fadeout(0, 0, 80);
            fadecountdown = 1;
        }
        break;
    }
    case service::save: {
        const int slot = slotmenu(slotmode::save);
        // A negative slot means nothing was picked, so no notice is due.
        if (slot >= 0 && !savegame(slot)) shownotice("Game NOT saved!");
        loadherosprites();
        break;
    }
    case service::equip: {
        const int slot = pickhero(108, "Equip Who?", false);
        if (slot >= 0) equipmenu(slot);
        break;
    }
    case service::map:
        // Page 3 holds the backdrop by now, so the map needs its tileset back; step redraws the
        // backdrop afterwards unless the shop has a single service.
        loadpage(lumppath("til"), gmap[mapword::tileset], 3);
        mapoverview();
        break;
    case service::team: teamscreen(true); break;
    default: break;
    }
    return true;
}

void ShopFront::fadingin() { fadeinagain(*this); }

bool ShopFront::step()
{
    if (entries.empty()) return false;
    parity_ ^= 1;
    const int last = static_cast<int>(entries.size()) - 1;
    bool leave = false;
    if (pressed(control::up)) cursor = std::max(cursor - 1, 0);
    if (pressed(control::down)) cursor = std::min(cursor + 1, last);
    if (pressed(control::menu)) leave = true;
    // A single service starts without a key press, and the front closes when it is done. Menu wins
    // over use when both are pressed.
    if (!leave && (pressed(control::use) || single)) {
        if (cursor == last) {
            leave = true;
        } else {
            if (!runservice(entries[static_cast<size_t>(cursor)].second)) leave = true;
            else if (single) return false;
            else drawbackdrop();
        }
    }
    if (leave) {
        // Cleared so that the press that left the shop isn't acted on again by the next reader of
        // ctrl.
        ctrl[control::use] = 0;
        ctrl[control::menu] = 0;
        return false;
    }
    return true;
}

void ShopFront::draw(int page)
{
    copypage(3, page);
    const int last = static_cast<int>(entries.size()) - 1;
    // The box's centre moves with its height so that the top edge stays at 104: three entries give
    // height 40 and centre 124, four give 50 and 129.
    const int h = last * 10 + 20;
    centerbox(160, h / 2 + 104, 96, h, 1, page);
    centerbox(160, 90, 8 * static_cast<int>(shop.name.size()) + 8, 16, 1, page);
    edgeprint(shop.name, centretextx(shop.name, 160), 85, uilook[13], page);
    for (int i = 0; i <= last; ++i) {
        const std::string& t = entries[static_cast<size_t>(i)].first;
        edgeprint(t, centretextx(t, 160), 109 + 10 * i, uilook[static_cast<size_t>(i == cursor ? 3 + parity_ : 1)], page);
    }
}

void shopfront(int n, int& fadein)
{
    ShopFront s(n, fadein);
    runscreen(s);
    // Handed back so that the caller can carry on a fade that is still due.
    fadein = s.fadecountdown;
}
