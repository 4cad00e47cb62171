// Which spells a hero can cast in battle (mute, MP with Focus, level-MP
// uses, item costs), and the cost texts and greying of the spell lists.
#include "battle/battleview.h"
#include "gfx/input.h"
#include "unit/battletesting.h"
#include "world/inventory.h"

namespace {

enum : int { strike, hush, fire, bomb, gift };

struct BattleSpells : BattleGame {
    void SetUp() override
    {
        BattleGame::SetUp();
        bview = BattleView{};
        heroesdoc["heroes"] = {{{"name", "Ada"},
                                {"level", 5},
                                {"stats", {{"hp", {40, 999}}}},
                                {"spelllists",
                                 {{{"name", "Magic"}, {"type", 0}}, {{"name", "Rites"}, {"type", 1}}}}}};
        itemsdoc["items"] = {{{"name", "Stick"}}, {{"name", "Herb"}}};
        attacksdoc["attacks"] = {
            {{"name", "Strike"}},
            {{"name", "Hush"}, {"bits", {"mutedcannot"}}},
            {{"name", "Fire"}, {"mpcost", 10}},
            {{"name", "Bomb"}, {"itemcosts", {{{"item", "Herb"}, {"count", 2}}}}},
            {{"name", "Gift"}, {"itemcosts", {{{"item", "Herb"}, {"count", -3}}}}},
        };
        enemiesdoc["enemies"] = {{{"name", "Rat"}, {"stats", {{"hp", 12}}}}};
        formationsdoc["formations"] = {{{"enemies", {{{"enemy", 0}, {"x", 40}, {"y", 60}}}}}};
        ready(1);
        setupbattle(b, 0, 0);
        mp(30, 30, 0);
        b.stats.cur(0, bstat::mute) = b.stats.max(0, bstat::mute) = 1000;
    }
    void mp(int32_t cur, int32_t max, int32_t focus)
    {
        b.stats.cur(0, bstat::mp) = cur;
        b.stats.max(0, bstat::mp) = max;
        b.stats.cur(0, bstat::focus) = focus;
    }
    // Opens spell list k from the command menu, as the player would.
    HeroMenuState& open(int k)
    {
        battlemenus[0] = {strike + 1, -(k + 1), 0, 0, 0, 0};
        buildheromenu(b, 0);
        b.heromenu = 0;
        HeroMenuState& m = bview.menu[0];
        m.row = 1;
        ctrl.fill(0);
        ctrl[control::use] = 2;
        runcommandmenu(b, 0);
        return m;
    }
};

TEST_F(BattleSpells, WhoCanCastWhat)
{
    EXPECT_TRUE(canusespell(b, strike, 0, 0, 0));
    EXPECT_FALSE(canusespell(b, -1, 0, 0, 0)) << "no spell";
    EXPECT_FALSE(canusespell(b, strike, 4, 0, 0)) << "enemies have no spell lists";

    // Mute: only spells that say so are kept from a muted hero.
    b.stats.cur(0, bstat::mute) = 999;
    EXPECT_FALSE(canusespell(b, hush, 0, 0, 0));
    EXPECT_TRUE(canusespell(b, fire, 0, 0, 0));
    b.stats.cur(0, bstat::mute) = 1000;
    EXPECT_TRUE(canusespell(b, hush, 0, 0, 0));

    // MP, lowered by Focus: 10 MP at Focus 25 costs 8.
    struct Mp { int32_t cur, focus; bool can; } mps[] = {
        {10, 0, true}, {9, 0, false}, {8, 25, true}, {7, 25, false}, {0, 100, true},
    };
    for (const Mp& c : mps) {
        mp(c.cur, 30, c.focus);
        EXPECT_EQ(canusespell(b, fire, 0, 0, 0), c.can) << "MP " << c.cur << " Focus " << c.focus;
    }

    // Level MP: a use left at the spell's level; other lists ignore it.
    mp(30, 30, 0);
    levelmp[0] = {3, 0, 1, 0, 0, 0, 0, 0};
    struct Lv { int type, level; bool can; } lvs[] = {
        {1, 0, true}, {1, 1, false}, {1, 2, true}, {1, -1, false}, {1, 8, false}, {0, 1, true},
    };
    for (const Lv& c : lvs)
        EXPECT_EQ(canusespell(b, strike, 0, c.type, c.level), c.can) << "type " << c.type << " level " << c.level;
    mp(9, 30, 0);
    EXPECT_FALSE(canusespell(b, fire, 0, 1, 0)) << "a level-MP spell still needs its MP";

    // Item costs: enough of the item; a cost that gives items never fails.
    EXPECT_FALSE(canusespell(b, bomb, 0, 0, 0));
    additem(1, 1);
    EXPECT_FALSE(canusespell(b, bomb, 0, 0, 0));
    additem(1, 1);
    EXPECT_TRUE(canusespell(b, bomb, 0, 0, 0));
    removeitem(1, 2);
    EXPECT_TRUE(canusespell(b, gift, 0, 0, 0));
}

TEST_F(BattleSpells, CostTextsAndGreying)
{
    // An MP list: the cost after Focus, then the hero's MP.
    spelllists[0][0] = {};
    spelllists[0][0][0] = fire + 1;
    spelllists[0][0][1] = hush + 1;
    mp(12, 30, 25);
    HeroMenuState& m = open(0);
    ASSERT_EQ(m.list, HeroList::spells);
    EXPECT_EQ(m.listtype, 0);
    EXPECT_EQ(m.spellname[0], "Fire      ");
    EXPECT_EQ(m.spellcost[0], " 8 MP 12/30");
    EXPECT_EQ(m.spellcost[1], " 0 MP 12/30");
    EXPECT_TRUE(m.spellusable[0]);
    EXPECT_EQ(m.spell[2], -1);
    mp(7, 30, 25);
    open(0);
    EXPECT_FALSE(m.spellusable[0]) << "greyed: 8 MP needed";
    EXPECT_TRUE(m.spellusable[1]);

    // A level-MP list: slot k is of level k div 3, with that level's uses.
    spelllists[0][1] = {};
    spelllists[0][1][1] = strike + 1;
    spelllists[0][1][7] = strike + 1;
    levelmp[0] = {2, 0, 0, 0, 0, 0, 0, 0};
    open(1);
    EXPECT_EQ(m.listtype, 1);
    EXPECT_EQ(m.spellcost[1], "Level 1:   2");
    EXPECT_EQ(m.spellcost[7], "Level 3:   0");
    EXPECT_TRUE(m.spellusable[1]);
    EXPECT_FALSE(m.spellusable[7]);

    // Choosing the greyed slot does nothing; the usable one is queued and
    // remembers the level whose use it spends.
    ctrl.fill(0);
    ctrl[control::use] = 2;
    m.spellcursor = 7;
    runspelllist(b, 0);
    EXPECT_EQ(b.queuedAttack[0], 0);
    EXPECT_EQ(m.list, HeroList::spells);
    ctrl[control::use] = 2;
    m.spellcursor = 1;
    runspelllist(b, 0);
    EXPECT_EQ(b.queuedAttack[0], strike + 1);
    EXPECT_EQ(b.levelMPInUse[0], 1);
}

} // namespace
