// The slot menu: one screen for choosing where to save (mode 0) and what to
// load (mode 1 after the title screen, mode 2 when the title is skipped; the
// screen then fades in). It shows save slots 1 to 4 with a summary of each
// and a button row along the top, and returns the choice; the caller saves
// or loads.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "ui/screen.h"
#include "ui/widgets.h"

namespace slotmode {
constexpr int save = 0, load = 1, loadatstart = 2;
}
constexpr int slotmenunewgame = -1;   // the left button: "New Game" / "CANCEL"
constexpr int slotmenuexit = -2;      // the right button: "Exit" (load modes)
constexpr int slotmenuslots = 4;

// The slot last chosen in save mode + 1, 0 none; kept while the program runs
// (each new cycle from the title clears it).
extern int rememberedslot;

// What the menu shows of one slot.
struct SlotSummary {
    bool used = false;                 // a version-3 game
    std::string name;                  // the leader's
    std::string level;                 // "Level" + the leader's level
    std::string playtime;
    std::string mapname;
    std::array<int, 4> picture{-1, -1, -1, -1};   // battle picture of each active hero, -1 none
    std::array<int, 4> palette{-1, -1, -1, -1};
};
SlotSummary readslotsummary(int slot);

// "3 days 1 hour " from days, hours and minutes.
std::string playtimetext(int days, int hours, int minutes);

// The cursor after one move: up, down, left or right (control numbers
// 0..3). Slots are 0..3, -1 the left button and -2 the right one (load modes).
int slotmenucursor(int cursor, int control, int mode);

// The screen, on the screen runner. Its cursor keeps its own rules (two
// buttons above four slots), the confirmation its own layout.
class SlotMenu : public Screen {
public:
    explicit SlotMenu(int mode);
    // The play-time clock runs while saving only.
    FrameRules rules() const override { return {.playtime = mode_ == slotmode::save}; }
    // The background (the screen as it was, in modes 0 and 1) and, in mode
    // 2, the fade in on the first frame.
    void enter() override;
    // One tick with the controls already read; false once a choice is made.
    bool step() override;
    void draw(int page) override;
    int mode() const { return mode_; }
    int cursor() const { return cursor_; }
    bool asking() const { return asking_; }
    int answer() const { return answer_.cursor; }   // 0 yes, 1 no
    bool done() const { return done_; }
    int result() const { return result_; }
    bool anyused() const;
    const SlotSummary& summary(int s) const { return summaries_[static_cast<size_t>(s)]; }

private:
    void choose(int result);
    void drawslot(int s, int page);
    int mode_;
    int cursor_ = 0;
    bool asking_ = false;
    CursorList answer_;
    int tick_ = 0;
    int result_ = 0;
    bool done_ = false;
    std::array<SlotSummary, slotmenuslots> summaries_;
    std::vector<int32_t> sprites_;   // two poses of each shown hero
};

// Runs the screen until a choice: 0..3 a slot, -1 the left button (or menu
// in save mode), -2 the right button (or menu in the load modes).
int slotmenu(int mode);
