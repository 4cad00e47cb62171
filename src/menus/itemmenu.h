// The item screen: the inventory in three columns with DONE, AUTOSORT and
// TRASH before it; sorting, discarding, swapping and using items.
#pragma once

#include "gfx/video.h"
#include "menus/menucommon.h"
#include "ui/screen.h"

#include <array>

namespace itementry {
constexpr int done = -3, autosort = -2, trash = -1, last = inventorysize - 1;
}

struct ItemFlags {
    bool usable = false, dead = false, living = true, keep = false;   // keep: cannot be discarded
};
// The flags of an inventory slot from its item's record.
ItemFlags itemflags(int slot);

class ItemMenu : public Screen {
public:
    FrameRules rules() const override { return {.playtime = true}; }
    void enter() override;
    bool step() override;
    void draw(int page) override;

    // The list's cursor moves (control numbers 0..3).
    void move(int control);
    void autosort();
    // Uses the slot (the cursor's, selected twice). Returns a text box
    // number when the item shows one.
    int useslot(int slot);
    // Hero pick: applies the item to the chosen hero or heroes.
    void usepicked();

    int cursor = itementry::done, first = itementry::done, selected = -999;
    bool picking = false, all = false;
    int hero = 0, using_ = -1;
    int result = 0;
    std::array<ItemFlags, inventorysize> flags{};

private:
    void swapslots(int a, int b);
    void leave();
    Page background{};
    bool blink = false;
    int counter = 0;
    TargetRules targets;
    bool spread = false;
};
