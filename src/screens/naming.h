// The naming screen: the hero's name typed in a box over the picture shown.
#pragma once

#include "ui/screen.h"

#include <string>

class NamingScreen : public Screen {
public:
    // slot: a party slot holding a hero; maxlen: the longest name (1-255).
    NamingScreen(int slot, int maxlen, std::string title);
    // Time spent typing a name is play time.
    FrameRules rules() const override { return {.playtime = true}; }
    bool step() override;
    void draw(int page) override;

private:
    size_t slot;
    int maxlen;
    std::string title, remembered;
};

// The naming screen for the hero in party slot `slot` (nothing for an empty
// slot), with the fade in and out when the screen was dark.
void namehero(int slot);
