// The slot menu: its cursor rules, the summary of each slot, and what each
// mode returns for the controls a player presses.
#include "gamefixture.h"
#include "savedgame.h"
#include "save/slotmenu.h"
#include "gfx/input.h"
#include "state/gamestate.h"
#include "state/session.h"

#include <gtest/gtest.h>

namespace {

TEST(SlotMenuCursor, MovesThroughButtonsAndSlots)
{
    using namespace control;
    struct Case {
        int from, control, mode, to;
    };
    const Case cases[] = {
        {0, down, slotmode::save, 1},  {3, down, slotmode::save, -1}, {-1, down, slotmode::save, 0},
        {-1, up, slotmode::save, 3},   {0, up, slotmode::save, -1},   {-2, up, slotmode::load, 3},
        {-2, down, slotmode::load, 0}, {-1, right, slotmode::load, -2}, {-2, left, slotmode::load, -1},
        {-1, right, slotmode::save, -1}, {2, right, slotmode::load, 2}, {-1, right, slotmode::loadatstart, -2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(slotmenucursor(c.from, c.control, c.mode), c.to) << c.from << " control " << c.control << " mode " << c.mode;
}

TEST(SlotMenuText, PlayTimeNamesEachPartThatIsNotZero)
{
    EXPECT_EQ(playtimetext(3, 1, 0), "3 days 1 hour ");
    EXPECT_EQ(playtimetext(0, 0, 1), "1 minute ");
    EXPECT_EQ(playtimetext(1, 2, 59), "1 day 2 hours 59 minutes ");
    EXPECT_EQ(playtimetext(0, 0, 0), "");
}

// Slot 1 holds a version-3 game of two heroes, slot 2 a version-2 one (shown
// as empty), slots 3 and 4 nothing.
struct SlotMenuScreen : ::testing::Test {
    TempDir dir{true};

    void SetUp() override
    {
        allocatestate();
        rememberedslot = 0;
        session.workingdir = dir.path.string();
        session.archinym = "test";
        session.gamebase = (dir / "test").string();
        session.savefile = (dir / "test.sav").string();
        KitSavedSlot game;
        game.setparty(1, 3);
        game.setparty(3, 1);
        game.setname(1, "Ada");
        game.setstat(1, 0, 12, 7);
        game.setstat(1, 0, 14, 2);
        game.setgen(51, 3);
        game.setgen(52, 1);
        KitSavedSlot old(2);
        old.setparty(0, 1);
        writefilebytes(session.savefile, kitsavefile({{0, game}, {1, old}}));
    }
    // One frame with one control newly pressed.
    static bool press(SlotMenu& m, int control)
    {
        ctrl.fill(0);
        ctrl[static_cast<size_t>(control)] = 3;
        bool done = !m.step();
        ctrl.fill(0);
        return done;
    }
};

TEST_F(SlotMenuScreen, SummaryOfAUsedSlot)
{
    const SlotSummary s = readslotsummary(0);
    ASSERT_TRUE(s.used);
    EXPECT_EQ(s.name, "Ada");               // the first occupied active slot leads
    EXPECT_EQ(s.level, "Level 7");
    EXPECT_EQ(s.playtime, "3 days 1 hour ");
    EXPECT_EQ(s.picture[1], 2);
    EXPECT_EQ(s.picture[0], -1);
    EXPECT_FALSE(readslotsummary(1).used);  // version 2
    EXPECT_FALSE(readslotsummary(3).used);
}

TEST_F(SlotMenuScreen, SaveModeAsksBeforeReplacing)
{
    SlotMenu m(slotmode::save);
    EXPECT_EQ(m.cursor(), -1);               // nothing remembered yet
    press(m, control::down);
    EXPECT_FALSE(press(m, control::use));    // slot 0 is used: the question
    ASSERT_TRUE(m.asking());
    EXPECT_EQ(m.answer(), 0);                // "Yes" first
    press(m, control::down);
    EXPECT_EQ(m.answer(), 1);
    EXPECT_FALSE(press(m, control::menu));   // backing out: still on slot 0
    EXPECT_FALSE(m.asking());
    EXPECT_EQ(m.cursor(), 0);
    press(m, control::use);
    EXPECT_TRUE(press(m, control::use));     // "Yes"
    EXPECT_EQ(m.result(), 0);
    EXPECT_EQ(rememberedslot, 1);

    SlotMenu again(slotmode::save);          // starts on the remembered slot
    EXPECT_EQ(again.cursor(), 0);
    press(again, control::down);
    EXPECT_TRUE(press(again, control::use)); // slot 1 (version 2) counts as empty
    EXPECT_EQ(again.result(), 1);
    EXPECT_EQ(rememberedslot, 2);

    SlotMenu cancel(slotmode::save);
    EXPECT_TRUE(press(cancel, control::menu));
    EXPECT_EQ(cancel.result(), slotmenunewgame);
}

TEST_F(SlotMenuScreen, LoadModeOffersOnlyUsedSlots)
{
    SlotMenu m(slotmode::load);
    EXPECT_EQ(m.cursor(), 0);
    press(m, control::down);
    EXPECT_FALSE(press(m, control::use));    // an empty slot does nothing
    press(m, control::up);
    EXPECT_TRUE(press(m, control::use));
    EXPECT_EQ(m.result(), 0);

    SlotMenu exit(slotmode::load);
    EXPECT_TRUE(press(exit, control::menu));
    EXPECT_EQ(exit.result(), slotmenuexit);

    SlotMenu button(slotmode::loadatstart);
    press(button, control::up);              // slot 0 up: the left button
    EXPECT_EQ(button.cursor(), -1);
    press(button, control::right);
    EXPECT_TRUE(press(button, control::use));
    EXPECT_EQ(button.result(), slotmenuexit);
}

TEST_F(SlotMenuScreen, LoadWithNoGamesReturnsNewGameAtOnce)
{
    std::filesystem::remove(session.savefile);
    EXPECT_EQ(slotmenu(slotmode::load), slotmenunewgame);
    EXPECT_EQ(slotmenu(slotmode::loadatstart), slotmenunewgame);
}

} // namespace
