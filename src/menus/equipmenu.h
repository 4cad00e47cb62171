// The equipment screen and the equipping rules it uses: five places, the
// candidates from the inventory, the statistics preview.
#pragma once

#include "ui/screen.h"
#include "gfx/video.h"

#include <array>
#include <string>
#include <vector>

// Whether one more of the item fits in the inventory.
bool roomforitem(int item);
// Puts item (0-based) on place p of party slot h; takes one from the
// inventory unless it is the hero's default weapon going on place 0.
void equipitem(int h, int p, int item);
// Takes off what place p holds; back to the inventory (not the default
// weapon). False, changing nothing, when the inventory has no room for it.
// redefault: an emptied weapon place gets the default weapon again.
bool unequipitem(int h, int p, bool redefault);
// Puts the item of inventory slot `slot` on place p, the old one going back
// into the inventory (the new one has left it first). False, changing
// nothing, when the old one finds no room.
bool equipfromslot(int h, int p, int slot);
// Inventory slots holding items the hero in slot h may wear on place p.
std::vector<int> equipcandidates(int h, int p);

class EquipMenu : public Screen {
public:
    explicit EquipMenu(int slot) : hero(slot) {}
    FrameRules rules() const override { return {.playtime = true}; }
    void enter() override;
    bool step() override;
    void draw(int page) override;

    int hero;
    int cursor = 0;         // slot mode: 0..4 places, 5 remove all, 6 exit
    bool choosing = false;  // item-choice mode
    int choice = 0;         // candidate index; the size of the list = the last line
    std::vector<int> candidates[5];
    std::array<int, 12> preview{};
    std::string message;    // a refusal, shown until the next key

private:
    void refresh();
    void setpreview();
    void leave();
    Page background{};
    bool blink = false;
    int top = 0;
};
