// The file browser: a full-screen list of drives, the directories of the
// current path, its subdirectories and games, from which the player picks a
// game to play.
#pragma once

#include "screens/browselist.h"
#include "ui/screen.h"

#include <functional>
#include <string>
#include <vector>

class BrowserScreen : public Screen {
public:
    void enter() override;
    bool step() override;
    void draw(int page) override;
    // Fades in to the master palette and takes the keys afresh.
    void fadingin() override;

    // Before the screen runs: where it opens (a path ending in "/"), and what
    // tells a game that cannot be played (empty: it can), so that choosing
    // one says why in the info bar instead of leaving the browser.
    std::string path;
    std::function<std::string(const std::string&)> gameproblem;
    // The drives listed (tests give their own).
    std::function<std::vector<platform::Drive>()> drives = platform::drives;

    // The result: the chosen game's full path, empty after Escape.
    std::string answer;

    // The listing and where the cursor is (tests and the state dump).
    std::vector<BrowseEntry> entries;
    int cursor = 0, top = 0;
    std::string info;
    bool showhidden = false;

private:
    void rebuild();
    void tick();
    void choose();
    void findbykey();
    int last() const { return static_cast<int>(entries.size()) - 1; }

    bool refreshinfo = false;
    bool built = false;
    int progress = 0;
};

// Page Up/Down, Home/End and wrapping Up/Down over first..last, with top kept
// within size rows above the cursor; true when cursor or top changed.
bool movemenucursor(int& cursor, int& top, int first, int last, int size);

// Runs the browser from startpath (empty: the path remembered from the last
// time in this run, at first the current directory); the path it ended on is
// remembered, or written back into startpath when that was given. fadecount
// 1 starts from a black palette and fades in after the first frame. Returns
// the chosen game, or empty when the player backs out.
std::string browse(std::string& startpath, int fadecount,
                   const std::function<std::string(const std::string&)>& gameproblem = {});
