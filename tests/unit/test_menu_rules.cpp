// The menus' rules without drawing: cursor tables, the team screen's swaps,
// equipping with a full inventory, items and spells used on the party.
#include "menus/equipmenu.h"
#include "menus/itemmenu.h"
#include "menus/menus.h"
#include "menus/spellmenu.h"
#include "menus/statusscreen.h"
#include "menus/teamscreen.h"
#include "world/inventory.h"

#include "unit/menutesting.h"

namespace {

// The party is Ann and Bo; Cy is defined but not in it. Only Cure carries bit 59, so Locked shows
// what the menu refuses. The novariation bit keeps each cure at an exact 25 HP, which the tests
// count on.
struct MenuRules : MenuGame {
    void SetUp() override
    {
        MenuGame::SetUp();
        heroesdoc["heroes"] = {
            {{"name", "Ann"}, {"stats", {{"hp", {100, 100}}, {"mp", {20, 20}}, {"attack", {10, 10}}}}, {"weapon", 3},
             {"spelllists", {{{"name", "Magic"}, {"type", 0}, {"spells", {{{"attack", 0}}, {{"attack", 1}}}}}}}},
            {{"name", "Bo"}, {"stats", {{"hp", {80, 80}}}}},
            {{"name", "Cy"}, {"stats", {{"hp", {60, 60}}}}},
        };
        attacksdoc["attacks"] = {
            {{"name", "Cure"}, {"targetclass", "ally"}, {"targetsetting", "spread"}, {"basestat", 5},
             {"damagestyle", "nodefence"}, {"extradamage", -75}, {"mpcost", 5}, {"bits", {"cure", "novariation", 59}}},
            {{"name", "Locked"}, {"targetclass", "ally"}, {"basestat", 5}, {"damagestyle", "nodefence"},
             {"extradamage", -75}, {"bits", {"cure", "novariation"}}},
        };
        itemsdoc["items"] = {
            {{"name", "Potion"}, {"menuattack", 0}, {"consumed", "each use"}},
            {{"name", "Sword"}, {"equip", "weapon"}, {"wornby", {0, 1}}, {"bonus", {{"attack", 5}}}, {"weaponattack", 1}},
            {{"name", "Axe"}, {"equip", "weapon"}, {"wornby", {1}}, {"bonus", {{"attack", 9}}}},
            {{"name", "Fist"}, {"equip", "weapon"}},
            {{"name", "Relic"}, {"consumed", "keep"}, {"textbox", 4}},
            {{"name", "Note"}, {"consumed", "each use"}, {"textbox", 3}},
        };
        ready(2);
    }
    // Fills every inventory slot with something that is not the item given.
    void fillinventory(int except)
    {
        // The filler is item 4, or item 5 when 4 is the one to avoid. Every slot is overwritten,
        // whatever it held before.
        for (int i = 0; i < inventorysize; ++i) give(i, except == 4 ? 5 : 4, 99);
    }
};

TEST_F(MenuRules, MainMenuDropsMapAndSaveWhereTheMapSaysAndItsBoxShrinks)
{
    gmap[mapword::minimap] = 1;
    gmap[mapword::save] = 1;
    EXPECT_EQ(mainmenucodes(), (std::vector<int>{4, 3, 1, 5, 8, 2, 6, 0, 7}));
    // The box takes 10 for each entry and 10 more: 9 entries give 100, and the 7 left without
    // codes 2 and 6 give 80.
    EXPECT_EQ(mainmenuheight(9), 100);
    gmap[mapword::minimap] = 0;
    gmap[mapword::save] = 0;
    EXPECT_EQ(mainmenucodes(), (std::vector<int>{4, 3, 1, 5, 8, 0, 7}));
    EXPECT_EQ(mainmenuheight(static_cast<int>(mainmenucodes().size())), 80);
}

// The grid has three columns, with done and trash in a row above slot 0. Left and right wrap
// within the row, so 197 goes to 195, while up and down move by three and stop at the top and
// bottom rows.
TEST_F(MenuRules, ItemGridStopsAtDoneAndTheLastRowAndWrapsWithinARow)
{
    ItemMenu m;
    struct { int from, control, to; } cases[] = {
        {itementry::done, control::up, itementry::done},
        {itementry::done, control::left, itementry::trash},
        {itementry::trash, control::right, itementry::done},
        {0, control::up, itementry::done},
        {195, control::down, 195},
        {195, control::right, 196},
        {197, control::right, 195},
        {194, control::down, 197},
        {60, control::down, 63},
    };
    for (auto c : cases) {
        m.cursor = c.from;
        // Each case starts with the view at the top, so the move itself must scroll. Reaching 63
        // needs first above 0, as 63 entries are shown.
        m.first = itementry::done;
        m.move(c.control);
        EXPECT_EQ(m.cursor, c.to) << c.from << " control " << c.control;
        EXPECT_TRUE(m.cursor >= m.first && m.cursor < m.first + 63) << "the cursor stays in view";
    }
}

TEST_F(MenuRules, AutosortPacksItemsUsableFirst)
{
    ItemMenu m;
    give(3, 1, 1);    // a sword: not usable here
    give(7, 0, 2);    // potions
    give(100, 5, 1);  // a note
    // The flags belong to slots, not items, and are filled for all of them because the sort puts
    // usable items ahead of the others.
    for (int i = 0; i < inventorysize; ++i) m.flags[static_cast<size_t>(i)] = itemflags(i);
    m.autosort();
    EXPECT_EQ(inventory[0].item, 0);
    EXPECT_EQ(inventory[1].item, 5);
    EXPECT_EQ(inventory[2].item, 1);
    EXPECT_EQ(inventory[2].count, 1);
    for (int i = 3; i < inventorysize; ++i) EXPECT_FALSE(inventory[static_cast<size_t>(i)].used) << i;
    // Slot 4 is empty after the sort, and an empty slot is not usable.
    EXPECT_TRUE(itemflags(4).usable == false);
    give(9, 4, 1);
    EXPECT_TRUE(itemflags(9).keep) << "an item kept for ever cannot be discarded";
}

TEST_F(MenuRules, PotionCuresOneHeroAndIsUsedUpTextBoxItemsReturnTheirBox)
{
    ItemMenu m;
    give(0, 0, 2);
    give(1, 5, 1);
    for (int i = 0; i < inventorysize; ++i) m.flags[static_cast<size_t>(i)] = itemflags(i);
    herostats[1].cur[0] = 30;
    // A result of 0 means no text box to show. The potion is not spent yet: useslot only opens the
    // choice of a hero, and usepicked applies the cure and takes one from the stack.
    EXPECT_EQ(m.useslot(0), 0);
    ASSERT_TRUE(m.picking);
    m.hero = 1;
    m.usepicked();
    EXPECT_EQ(herostats[1].cur[0], 55) << "25 of 100 by the cure's own figures";
    EXPECT_EQ(inventory[0].count, 1);
    // The second potion takes Bo from 55 to 80, his maximum. The slot is then empty, which also
    // has to end the picking.
    m.usepicked();
    EXPECT_EQ(herostats[1].cur[0], 80);
    EXPECT_FALSE(inventory[0].used) << "the last potion went";
    EXPECT_FALSE(m.picking);
    EXPECT_EQ(m.useslot(1), 3) << "a note shows its text box";
    EXPECT_FALSE(inventory[1].used);
}

TEST_F(MenuRules, CureOnTheWholePartyReachesEveryLivingHero)
{
    ItemMenu m;
    give(0, 0, 1);
    m.flags[0] = itemflags(0);
    herostats[0].cur[0] = 10;
    herostats[1].cur[0] = 10;
    m.useslot(0);
    ASSERT_TRUE(m.picking);
    // Each hero gets the full 25 HP, from 10 to 35, rather than a share of it.
    m.all = true;
    m.usepicked();
    EXPECT_EQ(herostats[0].cur[0], 35);
    EXPECT_EQ(herostats[1].cur[0], 35);
    EXPECT_FALSE(inventory[0].used) << "one potion for the whole party";
}

TEST_F(MenuRules, EquipTakesOneFromTheInventoryAndRemovingBringsTheDefaultBack)
{
    give(0, 1, 1);
    const int before = herostats[0].max[statword::attack];
    // The candidates are inventory slots, not item numbers, and only those this hero can wear in
    // the given place.
    ASSERT_EQ(equipcandidates(0, 0), std::vector<int>{0});
    EXPECT_TRUE(equipcandidates(0, 1).empty());
    give(1, 2, 1);
    EXPECT_EQ(equipcandidates(0, 0), std::vector<int>{0}) << "the axe is not for hero 0";
    EXPECT_EQ(equipcandidates(1, 0), (std::vector<int>{0, 1}));
    ASSERT_TRUE(equipfromslot(0, 0, 0));
    // Equipment holds the item number plus one, so item 1 is stored as 2 and the default item 3 as
    // 4.
    EXPECT_EQ(equipment[0][0], 2);
    // The sword adds 5 and the default weapon it replaces adds nothing.
    EXPECT_EQ(herostats[0].max[statword::attack], before + 5 - 0);
    EXPECT_EQ(countitem(1), 0);
    ASSERT_TRUE(unequipitem(0, 0, true));
    EXPECT_EQ(countitem(1), 1);
    EXPECT_EQ(equipment[0][0], 4) << "the default weapon";
    EXPECT_EQ(countitem(3), 0) << "which never goes into the inventory";
    // Taking off the default weapon succeeds but changes nothing; were it put into the inventory,
    // repeating this would make endless copies.
    ASSERT_TRUE(unequipitem(0, 0, true));
    EXPECT_EQ(countitem(3), 0);
}

TEST_F(MenuRules, FullInventoryRefusesToTakeOffButASwapFreesItsOwnPlace)
{
    give(0, 1, 1);
    ASSERT_TRUE(equipfromslot(1, 0, 0));
    // This also overwrites slot 0, so no slot is free and none holds a sword to stack with.
    fillinventory(-1);
    EXPECT_FALSE(unequipitem(1, 0, true)) << "no room: the sword stays on";
    EXPECT_EQ(equipment[1][0], 2);
    give(5, 2, 1);   // an axe in the only slot that could take the sword
    // The single axe has to leave slot 5 before the sword is put away. In the other order the swap
    // would fail for lack of room.
    ASSERT_TRUE(equipfromslot(1, 0, 5));
    EXPECT_EQ(equipment[1][0], 3);
    EXPECT_EQ(inventory[5].item, 1) << "the sword took the axe's place";
    EXPECT_EQ(countitem(2), 0);
}

// A lock stops a hero from leaving the active party but not from changing places inside it. The
// last active hero cannot be removed, whatever the lock says.
TEST_F(MenuRules, TeamSwapRules)
{
    // Party: Ann in 0, Bo in 4 (reserve), slot 5 empty.
    swapheroslots(1, 4);
    TeamModel t;
    t.teammode = true;
    t.build();
    // The list holds party slots: 4 is Bo's, and -1 is the -REMOVE- entry. Cursor values from
    // listbase on point into this list, lower ones straight at the active slots.
    ASSERT_EQ(t.list, (std::vector<int>{4, -1}));
    EXPECT_EQ(t.slotat(listbase + 1), 5) << "-REMOVE- stands for the lowest empty reserve slot";
    struct { const char* what; int a, b; bool locked0, want; } cases[] = {
        {"the only hero cannot be removed", 0, listbase + 1, false, false},
        {"an empty active slot cannot take -REMOVE- with one hero", 1, listbase + 1, false, false},
        {"a reserve hero joins an empty slot", 1, listbase, false, true},
        {"a reserve hero swaps with an active one", 0, listbase, false, true},
        {"a locked slot keeps its hero", 0, listbase, true, false},
        {"two active slots swap even when one is locked", 0, 2, true, true},
    };
    for (auto c : cases) {
        // The lock is written for each case, since the one before may have left it set.
        setbit(lockedslots, 0, 0, c.locked0);
        EXPECT_EQ(t.allowed(c.a, c.b), c.want) << c.what;
    }
    setbit(lockedslots, 0, 0, true);
    // The first choice is already made, so use() completes the swap of slots 0 and 2. Party slots
    // hold the hero number plus one, which makes Ann 1.
    t.selected = 0;
    t.cursor = 2;
    t.use();
    EXPECT_EQ(partyslots[2], 1) << "Ann moved";
    EXPECT_TRUE(readbit(lockedslots, 0, 2)) << "and took the lock with her";
    EXPECT_FALSE(readbit(lockedslots, 0, 0));
}

// The four active slots form one row that wraps left and right. Down enters the list at its first
// entry and up at its last. Leaving the list leads to slot 0, as the column is not remembered.
TEST_F(MenuRules, TeamCursorMoves)
{
    swapheroslots(1, 4);
    TeamModel t;
    t.teammode = true;
    t.build();
    struct { int from, control, to; } cases[] = {
        {0, control::left, 3}, {3, control::right, 0}, {1, control::down, listbase},
        {1, control::up, listbase + 1}, {listbase, control::up, 0}, {listbase, control::down, listbase + 1},
        {listbase + 1, control::down, 0},
    };
    for (auto c : cases) {
        t.cursor = c.from;
        t.move(c.control);
        EXPECT_EQ(t.cursor, c.to) << c.from << " control " << c.control;
    }
    // teammode is left at its default here, which gives the order screen.
    TeamModel order;
    order.build();
    order.cursor = 2;
    order.move(control::down);
    EXPECT_EQ(order.cursor, 2) << "the order screen has no list";
}

// Spells 0 to 23 fill rows of three, and 24 is a single entry below them. From any column of the
// last row down leads to 24, and down again to 0. Left from 21 wraps to 23, the end of its own
// row.
TEST_F(MenuRules, SpellGridCursorWrapsByRow)
{
    struct { int from, control, to; } cases[] = {
        {0, control::up, 24}, {4, control::up, 1}, {24, control::down, 0}, {22, control::down, 24},
        {3, control::left, 5}, {22, control::left, 21}, {21, control::left, 23}, {5, control::right, 3},
        {24, control::left, 24}, {24, control::right, 24},
    };
    for (auto c : cases) EXPECT_EQ(spellcursor(c.from, c.control), c.to) << c.from << " control " << c.control;
}

TEST_F(MenuRules, SpellsCastFromMpAndOnlyWhenTheirBitAllows)
{
    // A negative menu entry names a spell list, -1 being list 0. Spells are stored as the attack
    // number plus one, so 1 is Cure and 2 is Locked.
    battlemenus[0] = {0, -1, 0, 0, 0, 0};
    spelllists[0][0][0] = 1;
    spelllists[0][0][1] = 2;
    herostats[0].cur[statword::mp] = 7;
    herostats[1].cur[0] = 10;
    SpellMenu m(0);
    m.buildlists();
    ASSERT_EQ(m.lists.size(), 2u);
    EXPECT_EQ(m.grid[0].castable, 1);
    EXPECT_EQ(m.grid[1].castable, 0) << "bit 59 clear";
    m.spell = 0;
    m.target = 1;
    // The cast takes 5 MP, from 7 to 2, gives Bo 25 HP, and refreshes the grid so that the cure is
    // no longer offered.
    m.cast();
    EXPECT_EQ(herostats[0].cur[statword::mp], 2);
    EXPECT_EQ(herostats[1].cur[0], 35);
    EXPECT_EQ(m.grid[0].castable, 0) << "2 MP left of a cost of 5";
    // Picking is set by hand to reach cast() with too little MP, so the cost must be checked there
    // again and not only in the grid.
    m.picking = true;
    m.cast();
    EXPECT_FALSE(m.picking) << "too little MP ends the pick without effect";
    EXPECT_EQ(herostats[1].cur[0], 35);
    // MP is plentiful again, which leaves 0 HP as the only reason for the refusal.
    herostats[0].cur[statword::mp] = 20;
    herostats[0].cur[0] = 0;
    m.buildgrid();
    EXPECT_EQ(m.grid[0].castable, 0) << "a hero at 0 HP casts nothing";
}

TEST_F(MenuRules, StatusElementsAndListKinds)
{
    EXPECT_EQ(elementlines(0), std::vector<std::string>{"No Elemental Effects"});
    // The low byte of word 0 holds the weak bits and the high byte the strong ones, so 0101h sets
    // both for element 0. In word 1, bit 1 is absorbing element 1.
    herobits[0][0] = 0x0101;   // weak to and strong against element 0
    herobits[0][1] = 0x0002;   // absorbs element 1
    EXPECT_EQ(elementlines(0), (std::vector<std::string>{"Weak to Fire", "Strong to Fire", "Absorbs Ice"}));
    // Entries -1 and -2 stand for lists 0 and 1. A list without a name is reported as -1, like an
    // entry that is no list.
    battlemenus[0] = {0, -1, -2, 0, 0, 0};
    EXPECT_EQ(listkinds(0), (std::array<int, 6>{-1, 0, -1, -1, -1, -1})) << "list 1 has no name";
}

} // namespace
