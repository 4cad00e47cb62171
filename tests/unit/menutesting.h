// A game for the menu tests: records written by the kit (heroes, items,
// attacks), headless video pages and keys from an input log.
#pragma once

#include "core/processreset.h"
#include "gfx/display.h"
#include "gfx/input.h"
#include "gfx/replay.h"
#include "gfx/video.h"
#include "platform/platform.h"
#include "state/exit.h"
#include "state/runopts.h"
#include "ui/screen.h"
#include "world/inventory.h"

#include "unit/battletesting.h"
#include "unit/tempdir.h"

#include <fstream>
#include <string>

struct MenuGame : BattleGame {
    void SetUp() override
    {
        resetprocess();
        BattleGame::SetUp();
        platform::setheadless(true);
        initgraphics();
        for (auto& s : inventory) s.text = std::string(11, ' ');
    }
    void TearDown() override
    {
        stopinputlog();
        runopts = RunOptions{};
        resetexitstate();
        closegraphics();
        resetdisplay();
        platform::setheadless(false);
        BattleGame::TearDown();
    }
    // Each line: a frame number and the keys held from it on.
    void keys(const std::string& lines)
    {
        stopinputlog();
        resetframecount();
        std::ofstream(dir.path / "keys.log") << inputlogheader << "\n" << lines;
        runopts.replay = (dir.path / "keys.log").string();
        std::string why;
        ASSERT_TRUE(startinputlog(&why)) << why;
    }
    // Runs up to n frames; the number run before the screen ended (n when
    // it did not end).
    int frames(Screen& s, int n)
    {
        for (int i = 0; i < n; ++i)
            if (!runframe(s)) return i;
        return n;
    }
    void give(int slot, int item, int count)
    {
        inventory[static_cast<size_t>(slot)] = {1, item, count, ""};
        rebuildslottext(slot);
    }
};
