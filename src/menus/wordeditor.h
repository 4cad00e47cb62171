// The debug word editor: one word of a game-state array at a time, as a
// number and as 16 bits.
#pragma once

#include "ui/screen.h"

#include <cstdint>
#include <span>
#include <string>

// The number-entry keys on v within lo..hi: left / right step by one and
// wrap, digits type, backspace drops the last digit, minus changes the sign.
// Typed values are held within the bounds.
void numberentry(int32_t& v, int32_t lo, int32_t hi);

class WordEditor : public Screen {
public:
    // highest is lowered to the last word the array has.
    WordEditor(std::span<int32_t> words, int highest, std::string title);
    FrameRules rules() const override { return {.controls = false}; }
    void enter() override;
    bool step() override;
    void draw(int page) override;

    int32_t index = 0;
    int line = 0;

private:
    std::span<int32_t> words;
    int highest;
    std::string title;
    bool blink = false;
};
