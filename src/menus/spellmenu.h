// The spell screen: a hero's spell lists (paid from MP or from level
// charges) and the 24 places of the list under the cursor, cast outside
// battle on one hero or the whole party.
#pragma once

#include "gfx/video.h"
#include "menus/menucommon.h"
#include "ui/screen.h"

#include <array>
#include <string>
#include <vector>

struct SpellList {
    std::string name;
    int kind = 0;    // 0 MP, 1 level charges
    int list = -1;   // -1 the Exit entry
};

struct SpellPlace {
    int attack = -1;
    std::string name, description, cost;
    int castable = 0;   // 0 cannot be cast here; otherwise the attack's word 3
    int spread = 0;
    int price = 0;      // MP for a kind-0 list
    TargetRules targets;
};

// The spell cursor after a move (control numbers 0..3); 24 is the cancel
// entry. moved tells whether the cursor sound or the cancel sound plays.
int spellcursor(int cursor, int control);

class SpellMenu : public Screen {
public:
    explicit SpellMenu(int slot) : hero(slot) {}
    FrameRules rules() const override { return {.playtime = true}; }
    void enter() override;
    bool step() override;
    void draw(int page) override;

    void buildlists();
    void buildgrid();
    // Pays for the place under the spell cursor and casts it.
    void cast();

    int hero;
    std::vector<SpellList> lists;   // the last is Exit
    std::array<SpellPlace, 24> grid{};
    int listcursor = 0, spell = 0;
    bool spellmode = false, picking = false;
    int target = 0, allcount = 0;

private:
    void leave();
    Page background{};
    bool blink = false;
    int counter = 0;
    std::string cancel, nospells;
};
