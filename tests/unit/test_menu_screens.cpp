// The menu screens frame by frame with keys from an input log: the quit
// confirmation's walk, the main menu's wrap and volume, the word editor, the
// equipment cursor, and the script commands that open the screens.
#include "menus/equipmenu.h"
#include "menus/itemmenu.h"
#include "menus/menus.h"
#include "menus/quitconfirm.h"
#include "menus/spellmenu.h"
#include "menus/teamscreen.h"
#include "menus/statusscreen.h"
#include "menus/wordeditor.h"

#include "script/commandtable.h"
#include "script/scriptcore.h"
#include "script/scriptengine.h"
#include "state/runopts.h"
#include "world/inventory.h"
#include "unit/menutesting.h"

namespace {

struct MenuScreens : MenuGame {
    void SetUp() override
    {
        MenuGame::SetUp();
        heroesdoc["heroes"] = {{{"name", "Ann"}, {"stats", {{"hp", {100, 100}}}}}};
        ready(1);
    }
};

TEST_F(MenuScreens, QuitNeedsElevenFramesOfWalkingOrFiveAndTheUseKey)
{
    struct { const char* what; std::string keys; int frames, quit; } cases[] = {
        {"holding left", "0 left\n", 11, 1},
        {"holding right", "0 right\n", 11, 0},
        {"five steps left, then use", "0 left\n5 enter\n", 5, 1},
        {"four steps are not enough for use", "0 left\n4 enter\n5\n", 40, 0},
        {"menu answers no", "0 left\n3 esc\n", 3, 0},
    };
    for (auto& c : cases) {
        keys(c.keys);
        quittotitle = 0;
        QuitConfirm q;
        startscreen(q);
        EXPECT_EQ(frames(q, 40), c.frames) << c.what;
        EXPECT_EQ(quittotitle, c.quit) << c.what;
    }
}

TEST_F(MenuScreens, MainMenuWrapsAndHoldsTheVolumeWithinItsRange)
{
    gmap[mapword::minimap] = 1;
    gmap[mapword::save] = 1;
    musicvolume = 1;
    // Up from Items wraps to Volume; left three times, right from 0 to 1,
    // then menu closes.
    keys("0\n1 up\n2\n3 left\n4\n5 left\n6\n7 left\n8\n9 right\n10\n11 esc\n");
    mainmenu();
    EXPECT_EQ(musicvolume, 1);
    musicvolume = 14;
    keys("0\n1 up\n2\n3 right\n4\n5 right\n6\n7 right\n8\n9 esc\n");
    mainmenu();
    EXPECT_EQ(musicvolume, 15);
    EXPECT_EQ(ctrl[control::menu], 0) << "the key that closed it is spent";
}

TEST_F(MenuScreens, TimersEndingInTheMenuFireAfterItAndOnlyThose)
{
    // Timer 0 ends in the menu's second frame; timer 1 had ended before the
    // menu opened; timer 2 ends in the menu and interrupts it.
    struct { const char* what; int32_t flags; long frames; } cases[] = {
        {"the menu stays until its key", 0, 6},
        {"an interrupting timer closes it in its second frame", 1, 1},
    };
    for (auto& c : cases) {
        timers = {};
        timers[0] = ScriptTimer{1, 1, 0, 5, 0, 0};
        timers[1] = ScriptTimer{-1, -3, 0, 6, 0, 0};
        timers[2] = ScriptTimer{1, 1, 0, 7, c.flags, 0};
        keys("0\n6 esc\n7\n");
        mainmenu();
        EXPECT_EQ(framecount(), c.frames) << c.what;
        for (int t : {0, 2}) {
            EXPECT_EQ(timers[static_cast<size_t>(t)].speed, 1) << c.what << ": timer " << t << " runs again";
            EXPECT_EQ(timers[static_cast<size_t>(t)].count, 0) << c.what;
            EXPECT_EQ(timers[static_cast<size_t>(t)].ticks, 1) << c.what << ": and ends at the next walking frame";
        }
        EXPECT_EQ(timers[1].speed, -3) << c.what << ": a timer that had ended before stays ended";
    }
}

TEST_F(MenuScreens, WordEditorStaysWithinTheArrayAndTogglesBits)
{
    std::array<int32_t, 21> words{};
    words[20] = 5;
    // Index: left from 0 wraps to the highest (20); down twice to the bits,
    // A toggles bit 10; up to the value, then escape.
    keys("0\n1 left\n2\n3 down\n4\n5 down\n6\n7 a\n8\n9 up\n10 9\n11\n12 9\n13\n14 9\n15\n16 9\n17\n18 9\n19\n20 9\n21\n22 esc\n");
    WordEditor e(words, 104, "gmap");
    startscreen(e);
    EXPECT_EQ(frames(e, 40), 22);
    EXPECT_EQ(e.index, 20) << "the highest index is the array's last word";
    EXPECT_EQ(words[20], 32767) << "5, then 1024 with bit 10, typed on past the top: held at 32767";
}

TEST_F(MenuScreens, StatusPagesWrapAndTheElementListScrollsToItsEnd)
{
    herobits[0][0] = 0x1fff;   // 13 elemental lines
    keys("0\n1 down\n2\n3 down\n4\n5 down\n6\n7 down\n8\n9 enter\n10\n11 enter\n12\n13 enter\n14\n15 esc\n");
    StatusScreen st(0);
    startscreen(st);
    EXPECT_EQ(frames(st, 9), 9);
    EXPECT_EQ(st.lines.size(), 13u);
    EXPECT_EQ(st.scroll, 2) << "13 lines, 11 shown";
    EXPECT_EQ(frames(st, 2), 2);
    EXPECT_EQ(st.pageno, 1);
    EXPECT_EQ(frames(st, 40), 4);
    EXPECT_EQ(st.pageno, 0) << "three presses of use go round to the first page; page 2 renames only when allowed";
}

TEST_F(MenuScreens, EquipCursorWrapsOverItsSevenEntries)
{
    keys("0\n1 up\n2\n3 down\n4\n5 down\n6\n");
    EquipMenu m(0);
    startscreen(m);
    EXPECT_EQ(frames(m, 2), 2);
    EXPECT_EQ(m.cursor, 6) << "up from the weapon goes round to -EXIT-";
    EXPECT_EQ(frames(m, 2), 2);
    EXPECT_EQ(m.cursor, 0);
    EXPECT_EQ(frames(m, 2), 2);
    EXPECT_EQ(m.cursor, 1);
}

// Each command runs its screen until the keys close it: the frames run
// before it closed and the value it left in the result register.
TEST_F(MenuScreens, ScriptCommandsOpenTheirScreens)
{
    struct { const char* what; int32_t id, arg; std::string keys; long frames; int32_t result; } cases[] = {
        {"151 shows the map overview until a key", cmd::showmapoverview, 0, "0\n5 enter\n6\n", 5, 0},
        {"145 asks even with one hero", cmd::pickhero, 0, "0\n3 enter\n4\n", 3, 0},
        {"145 cancelled", cmd::pickhero, 0, "0\n2 esc\n3\n", 2, -1},
        {"152 opens the status of a hero there", cmd::statusscreen, 0, "0\n4 esc\n5\n", 4, 0},
        {"152 does nothing for an empty slot", cmd::statusscreen, 2, "0\n4 esc\n5\n", 0, 0},
        {"150 does nothing past the active party", cmd::spellmenu, 7, "0\n4 esc\n5\n", 0, 0},
        {"157 runs the order screen", cmd::orderscreen, 0, "0\n3 esc\n4\n", 3, 0},
    };
    for (auto& c : cases) {
        keys(c.keys);
        commandargs.fill(0);
        commandargs[0] = c.arg;
        currentargc = 1;
        resultregister = 0;
        runcommand(c.id);
        EXPECT_EQ(framecount(), c.frames) << c.what;
        EXPECT_EQ(resultregister, c.result) << c.what;
    }
}

// Game data and party state no screen should trust: an item whose menu
// attack is past the last attack, one naming a text box far past the last,
// counts of 0 and 255 in a full inventory, a worn item past the item list,
// a battle menu naming lists past the four a hero has and a spell past the
// attacks. Every screen is driven through it with the keys a restless player
// presses, and what the data names comes out as "none".
struct BadData : MenuGame {
    void SetUp() override
    {
        MenuGame::SetUp();
        heroesdoc["heroes"] = {{{"name", "Ann"}, {"stats", {{"hp", {100, 100}}, {"mp", {20, 20}}}},
                                {"spelllists", {{{"name", "Magic"}, {"type", 0}, {"spells", {{{"attack", 0}}}}}}}},
                               {{"name", "Bo"}, {"stats", {{"hp", {80, 80}}}}}};
        attacksdoc["attacks"] = {{{"name", "Cure"}, {"targetclass", "ally"}, {"basestat", 5}, {"damagestyle", "nodefence"},
                                  {"extradamage", -75}, {"bits", {"cure", "novariation", 59}}}};
        itemsdoc["items"] = {{{"name", "Ghost"}, {"menuattack", 300}, {"consumed", "each use"}},
                             {{"name", "Scroll"}, {"textbox", 30000}, {"consumed", "keep"}},
                             {{"name", "Hat"}, {"equip", "head"}, {"wornby", {0, 1}}}};
        ready(2);
        for (int i = 0; i < inventorysize; ++i) give(i, i % 3, i % 2 ? 255 : 0);
        give(0, 0, 5);
        equipment[0][1] = 999;
        battlemenus[0] = {-9, -5, -1, 0, 0, 0};
        spelllists[0][0][1] = 500;
        setbit(lockedslots, 0, 0, true);
        setbit(lockedslots, 0, 1, true);
    }
    // Up to 200 frames of arrows and use, a menu key now and then.
    void mash(Screen& s)
    {
        static const char* const cycle[] = {"down", "enter", "right", "enter", "enter", "up", "left", "enter", "down", "esc"};
        std::string log;
        for (int f = 0; f < 200; f += 2) log += std::to_string(f) + " " + cycle[(f / 2) % 10] + "\n" + std::to_string(f + 1) + "\n";
        keys(log);
        startscreen(s);
        frames(s, 200);
    }
};

TEST_F(BadData, ScreensStayUsableAndNamesPastTheDataAreNone)
{
    EXPECT_EQ(inventory[1].text.substr(8), std::string("\x01") + "55") << "a count of 255 shows its last two digits";
    ItemMenu items;
    items.useslot(0);
    EXPECT_FALSE(items.picking) << "an item whose attack does not exist picks no hero";
    EXPECT_EQ(inventory[0].count, 5);
    EXPECT_EQ(items.useslot(2), 0) << "unused slot";
    mash(items);

    SpellMenu spells(0);
    startscreen(spells);
    ASSERT_EQ(spells.lists.size(), 2u) << "only list 0 is one the hero has";
    EXPECT_EQ(spells.grid[1].attack, -1) << "a spell past the attacks is an empty place";
    mash(spells);

    EquipMenu equip(0);
    mash(equip);
    EXPECT_EQ(equipment[0][1], 999) << "nothing was lost or made of a worn item that does not exist";
    StatusScreen status(0);
    mash(status);
    EXPECT_EQ(status.lines, std::vector<std::string>{"No Elemental Effects"});

    TeamScreen team(true);
    mash(team);
    EXPECT_EQ(partyslots[0] + partyslots[1], 3) << "both active places are locked: no hero left for the reserve";
    for (int s = 4; s < partysize; ++s) EXPECT_EQ(partyslots[static_cast<size_t>(s)], 0) << s;

    // Tiles from the animated ranges whose patterns start past the tileset.
    tileanimdefs[0] = 150;
    tileanimdefs[20] = 200;
    maptiles.fill(0);
    maptiles[0] = 4;
    maptiles[1] = 3;
    for (int i = 0; i < 12; ++i) maptiles[static_cast<size_t>(2 + i / 2)] |= (i % 2 ? 255 : 170) << (8 * (i & 1));
    keys("0\n3 enter\n4\n");
    runcommand(cmd::showmapoverview);
    EXPECT_EQ(framecount(), 3);
}

} // namespace
