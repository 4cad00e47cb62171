// The widgets menus share: a cursor list, a boxed panel, a yes/no question
// and a number line. Each screen keeps its own rules and passes them in.
#pragma once

#include <cstdint>
#include <string>

// How a cursor list moves. Nothing here is a default rule for every menu:
// each screen sets what its own rules say.
struct CursorRules {
    int count = 0;           // items; with none the cursor stays 0 and nothing moves
    int columns = 1;         // items per row: up/down move by a row, left/right by one item
    bool leftright = false;  // with one column, left/right move by one item too
    bool wrap = false;       // past either end to the other end; otherwise the move stops at the end
    int rows = 0;            // rows shown at a time (0: all); the view follows the cursor
    bool pagekeys = false;   // Page Up / Page Down move a whole view, stopping at the ends
    bool sounds = false;     // moves, accepts and cancels play gen 175, 173 and 174
};

enum class CursorEvent { none, moved, accept, cancel };

struct CursorList {
    CursorRules rules;
    int cursor = 0;      // the highlighted item
    int top = 0;         // first item of the first row shown
    bool blink = false;  // the highlight's blink phase

    // One frame of the controls (ctrl): moves first, then accept (use) or
    // cancel (menu). Plays the sounds when the rules ask for them.
    CursorEvent update();
    // Moves by delta items under the rules (no sound); true when it moved.
    bool move(int delta);
    // Puts the cursor on item i (clamped) and the view around it.
    void place(int i);
    // The highlight blinks: one phase change per drawn frame.
    void blinkstep() { blink = !blink; }
    // Interface colour for item i: the blinking highlight (3 and 4) on the
    // cursor, colour 1 elsewhere.
    int colour(int i) const;
    // Whether item i is in the rows shown.
    bool shown(int i) const;
};

// A box centred on (x, y), solid (centerbox) or with the checkerboard fill
// (centerfuz), in an interface box style.
struct Panel {
    int x = 160, y = 100, w = 0, h = 0;
    int style = 0;
    bool fuzzy = false;
    void draw(int page) const;
};

// A yes/no question: the question line and two answers one below the other
// in a panel; up and down move between them and stop at the ends.
struct YesNoQuestion {
    std::string question, yes = "Yes", no = "No";
    int x = 160, y = 100;   // centre of the panel
    int style = 1;
    bool sounds = false;
    CursorList list;        // item 0 yes, 1 no
    int answer = -1;        // after update: 1 yes, 0 no, -1 not yet; cancel answers no

    YesNoQuestion();
    // One frame; true once answered.
    bool update();
    void draw(int page);
};

// The text of a number line: the number, a blank, the unit ("1500 Gold").
std::string numberline(int64_t value, const std::string& unit);
// Draws a number line outlined in colour; right-aligned so that its last
// character ends at x when right is set, otherwise starting at x.
void drawnumberline(int64_t value, const std::string& unit, int x, int y, int colour, bool right, int page);
