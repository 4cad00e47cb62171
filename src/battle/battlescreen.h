// A fight on screen: runbattle sets up formation n, runs the battle frame by
// frame on the screen runner until it is over and returns its result.
#pragma once

#include "ui/screen.h"

// 1 for a victory (or a script timer's end), 0 for a flight or a defeat;
// gameover is set after a defeat and cleared otherwise.
int runbattle(int formation, bool& gameover);

struct Battle;
// The screen's part of a battle's set-up, after the rules' setupbattle: its
// hooks, the heroes' menus, the pictures and the backdrop.
void preparebattlescreen(Battle& b);

// The battle as a screen, for tests that drive it frame by frame.
class BattleScreen : public Screen {
public:
    explicit BattleScreen(int formation) : formation_(formation) {}
    FrameRules rules() const override { return {.playtime = true}; }
    void enter() override;
    bool step() override;
    void draw(int) override {}
    void fadingin() override;

    int result = 0;
    bool gameover = false;

private:
    int formation_;
};
