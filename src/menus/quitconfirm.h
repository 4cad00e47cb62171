// The quit confirmation screen, for tests that drive it frame by frame.
#pragma once

#include "ui/screen.h"

#include <string>

class QuitConfirm : public Screen {
public:
    FrameRules rules() const override { return {.playtime = true}; }
    void enter() override;
    bool step() override;
    void draw(int page) override;

    int offset = 0;   // the leader's walk from the middle; below 0 towards Yes
    int facing = 2;   // down

private:
    std::string question, yes, no;
    bool toggle = false;
};
