// The status screen: three pages of one hero (statistics, elements, renaming).
#pragma once

#include "gfx/video.h"
#include "ui/screen.h"

#include <array>
#include <string>
#include <vector>

// The elemental lines of party slot s (its own bits and its equipment's).
std::vector<std::string> elementlines(int s);
// The kinds of the spell lists in the hero's battle menu: 0 MP, 1 level
// charges, -1 none or another kind.
std::array<int, 6> listkinds(int s);

class StatusScreen : public Screen {
public:
    explicit StatusScreen(int slot) : hero(slot) {}
    FrameRules rules() const override { return {.playtime = true}; }
    void enter() override;
    bool step() override;
    void draw(int page) override;

    int hero, pageno = 0, scroll = 0;
    std::vector<std::string> lines;
    std::array<int, 6> kinds{};

private:
    void build();
    Page background{};
};
