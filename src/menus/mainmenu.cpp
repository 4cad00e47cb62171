// The main menu over the walking map, and the hero picker.
#include "menus/menus.h"

#include "audio/audio.h"
#include "data/font.h"
#include "gfx/input.h"
#include "gfx/text.h"
#include "gfx/video.h"
#include "menus/menucommon.h"
#include "save/savegame.h"
#include "save/slotmenu.h"
#include "ui/screen.h"
#include "ui/widgets.h"
#include "world/autotags.h"
#include "world/party.h"
#include "world/textbox.h"
#include "world/walkabout.h"

#include <algorithm>
#include <string>

MenuHooks menuhooks;

namespace {

// Entry codes: what each entry does.
namespace code {
// The numbers are not the display order, which mainmenucodes() sets.
constexpr int quit = 0, status = 1, map = 2, spells = 3, items = 4, equip = 5, save = 6, volume = 7, order = 8;
}

std::string label(int c)
{
    switch (c) {
    case code::quit: return readglobaltext(67, "Quit", 10);
    case code::status: return readglobaltext(62, "Status", 10);
    case code::map: return readglobaltext(68, "Map", 10);
    case code::spells: return readglobaltext(61, "Spells", 10);
    case code::items: return readglobaltext(60, "Items", 10);
    case code::equip: return readglobaltext(63, "Equip", 10);
    case code::save: return readglobaltext(66, "Save", 10);
    case code::volume: return readglobaltext(69, "Volume", 10);
    // Entry 8 takes its name from the same option bit that run() passes to teamscreen().
    default:
        return genbit(genword::options, optionbit::teammenu) ? readglobaltext(65, "Team", 10)
                                                             : readglobaltext(64, "Order", 10);
    }
}

class MainMenu : public Screen {
public:
    FrameRules rules() const override { return {.playtime = true, .timers = 2}; }
    void enter() override
    {
        // codes and labels share one index and are built once, so the entries stay fixed while the
        // menu is open.
        codes = mainmenucodes();
        for (int c : codes) labels.push_back(label(c));
        acceptsound();
    }
    bool step() override
    {
        toggle = !toggle;
        // quitconfirm() leaves its answer in quittotitle. The step after a yes closes the menu
        // here, without the cancel sound.
        if (ctrl[control::menu] > 1 || quittotitle > 0) {
            if (quittotitle == 0) cancelsound();
            return false;
        }
        const int n = static_cast<int>(codes.size());
        if (ctrl[control::up] > 1) {
            // Adding n before the remainder keeps it from going negative: with 7 entries, up from
            // 0 gives 6.
            cursor = (cursor + n - 1) % n;
            cursorsound();
        }
        if (ctrl[control::down] > 1) {
            cursor = (cursor + 1) % n;
            cursorsound();
        }
        const int c = codes[static_cast<size_t>(cursor)];
        // Left and right change the volume while its entry is under the cursor, held within 0 to
        // 15.
        if (c == code::volume) {
            if (ctrl[control::left] > 1) setmusicvolume(musicvolume = std::max(musicvolume - 1, 0));
            if (ctrl[control::right] > 1) setmusicvolume(musicvolume = std::min(musicvolume + 1, 15));
        }
        if (ctrl[control::use] > 1) {
            acceptsound();
            const bool close = run(c);
            // The screens just run may have changed heroes or items, so the tags are brought up to
            // date before the menu can close.
            updateherotags();
            updateitemtags();
            if (close) return false;
        }
        return true;
    }
    void draw(int page) override
    {
        if (menuhooks.backdrop) menuhooks.backdrop(page);
        const int n = static_cast<int>(codes.size());
        const int h = mainmenuheight(n);
        Panel{160, 100, 120, h, 1, true}.draw(page);
        for (int i = 0; i < n; ++i) {
            // y is the middle of the entry's row. With 9 entries h is 100, so the middles run from
            // 60 to 140 in a box centred on 100.
            const int y = 10 * i - h / 2 + 110;
            // The bar grows 6 pixels for each volume step, up to 90 of the box's 120.
            if (codes[static_cast<size_t>(i)] == code::volume && musicvolume > 0)
                Panel{160, y, 6 * musicvolume, 10, 1}.draw(page);
            const int colour = i == cursor ? uilook[toggle ? 3 : 4] : uilook[1];
            edgeprint(labels[static_cast<size_t>(i)], centretextx(labels[static_cast<size_t>(i)], 160), y - 4, colour, page);
        }
    }

    int cursor = 0;
    std::vector<int> codes;

private:
    // Carries out the entry; true when the menu closes after it.
    bool run(int c)
    {
        switch (c) {
        case code::items: {
            // A text box is shown here and ends the menu; 0 returns to it.
            const int box = itemmenu();
            if (box > 0) showtextbox(box);
            return box != 0;
        }
        case code::status: {
            const int s = pickhero(104, "Whose Status?", false);
            if (s >= 0) statusscreen(s);
            return false;
        }
        case code::spells: {
            const int s = pickhero(106, "Whose Spells?", false);
            if (s >= 0) spellmenu(s);
            return false;
        }
        case code::equip: {
            const int s = pickhero(108, "Equip Whom?", false);
            if (s >= 0) equipmenu(s);
            return false;
        }
        case code::save: {
            // A negative slot skips saving without a notice. The hero sprites are loaded again in
            // either case.
            const int slot = slotmenu(slotmode::save);
            if (slot >= 0 && !savegame(slot)) shownotice("Game NOT saved!");
            loadherosprites();
            return false;
        }
        case code::map: mapoverview(); return false;
        case code::order: teamscreen(genbit(genword::options, optionbit::teammenu)); return false;
        case code::quit: quitconfirm(); return false;
        default: return false;
        }
    }

    std::vector<std::string> labels;
    bool toggle = false;
};

// Puts the party in a row over the picture already on the page and lets left and right step over
// empty slots. picked stays -1 unless a hero is accepted.
class PickHero : public Screen {
public:
    explicit PickHero(std::string p) : prompt(std::move(p)) {}
    FrameRules rules() const override { return {.playtime = true, .timers = 2}; }
    void enter() override
    {
        cursor = firsthero();
        copypage(drawpage, vispage);
        setvispage(vispage);
    }
    bool step() override
    {
        toggle = !toggle;
        // Dividing this by 2 in draw() turns four steps into two walking frames, 4 and 5, of two
        // steps each.
        counter = (counter + 1) % 4;
        if (ctrl[control::menu] > 1) {
            picked = -1;
            return false;
        }
        if (ctrl[control::left] > 1) cursor = nexthero(cursor, -1);
        if (ctrl[control::right] > 1) cursor = nexthero(cursor, 1);
        if (ctrl[control::use] > 1) {
            picked = cursor;
            return false;
        }
        return true;
    }
    void draw(int page) override
    {
        Panel{160, 100, 140, 52, 1}.draw(page);
        // A hero's place follows the slot, not the count: with slot 1 empty, slot 2 is still drawn
        // at x 160 and a gap shows.
        for (int s = 0; s < 4; ++s)
            if (hashero(s)) drawheroframe(s, s == cursor ? 4 + counter / 2 : 4, 30 * s + 100, 100, page);
        edgeprint(std::string(1, static_cast<char>(25)), 30 * cursor + 106, 90, uilook[toggle ? 3 : 4], page);
        edgeprint(prompt, centretextx(prompt, 160), 80, uilook[13], page);
    }

    int cursor = 0, picked = -1;

private:
    std::string prompt;
    bool toggle = false;
    int counter = 0;
};

} // namespace

std::vector<int> mainmenucodes()
{
    std::vector<int> codes;
    for (int c : {code::items, code::spells, code::status, code::equip, code::order, code::map, code::save,
                  code::quit, code::volume}) {
        if (c == code::map && gmap[mapword::minimap] == 0) continue;
        if (c == code::save && gmap[mapword::save] == 0) continue;
        codes.push_back(c);
    }
    return codes;
}

void mainmenu()
{
    MainMenu m;
    runscreen(m);
    setkeys();
    // The press that closed the menu must not act again on the walking map.
    clearcontrols(0, 7);
    // Items applied in the menu can change the heroes' HP, so defeat is checked on the way out.
    gameover = partydefeated();
}

int pickhero(int prompttext, const char* deflt, bool alwaysask)
{
    const int first = firsthero();
    // Without this an empty party would open the picker with its cursor at -1 when alwaysask is
    // set.
    if (first < 0) return -1;
    if (!alwaysask && activeheroes() <= 1) return first;
    PickHero p(readglobaltext(prompttext, deflt, 20));
    runscreen(p);
    // An interrupted picker counts as cancelled, whatever picked holds.
    return p.interrupted ? -1 : p.picked;
}
