// The title screen: the title backdrop and music until a key, the use key or
// a newly answering joystick starts, or the menu key cancels.
#pragma once

#include "ui/screen.h"

class TitleScreen : public Screen {
public:
    // The page drawn the frame before is shown first, then the next is drawn.
    FrameRules rules() const override { return {.exchangefirst = true}; }
    void enter() override;
    bool step() override;
    void draw(int page) override;

    bool started = false;   // the result: true start, false cancelled
};

// Runs the title screen; true to go on, false when the player cancels.
bool titlescreen();
// The title music (gen titlemusic - 1), when the game has one.
void playtitlemusic();
