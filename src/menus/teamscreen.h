// The order and team screen: its positions and swap rules apart from the
// drawing, so that tests can check every rule.
#pragma once

#include "ui/screen.h"
#include "gfx/video.h"

#include <vector>

// Exchanges everything two party slots hold, their locked bits included.
void swapheroslots(int a, int b);

// A position on the screen: 0..3 the active row, listbase + k entry k of
// the reserve list (the last entry is "-REMOVE-").
constexpr int listbase = 100;

struct TeamModel {
    bool teammode = false;
    std::vector<int> list;   // reserve slots shown; -1 is "-REMOVE-"
    int cursor = 0;
    int selected = -1;       // a position, -1 none

    void build();            // the list from the party
    // The party slot a position stands for; "-REMOVE-" is the lowest empty
    // reserve slot; -1 none.
    int slotat(int pos) const;
    bool locked(int slot) const;
    // Whether the two positions may change places.
    bool allowed(int a, int b) const;
    // One frame's controls; false when the screen should close.
    bool update();
    // use on the cursor: select, or swap with the selection.
    void use();
    void move(int control);
};

class TeamScreen : public Screen {
public:
    explicit TeamScreen(bool teammode) { model.teammode = teammode; }
    FrameRules rules() const override { return {.playtime = true}; }
    void enter() override;
    bool step() override;
    void draw(int page) override;
    TeamModel model;

private:
    Page background{};   // page 3 as it was, put back on leaving
    bool toggle = false;
    int top = 0;
};
