// The battle screen's cursor rules (spell grid, item list, command menu),
// target selection in its modes, and attack animations that must end.
#include "battle/battleview.h"
#include "gfx/input.h"
#include "gfx/video.h"
#include "platform/platform.h"
#include "unit/battletesting.h"
#include "world/inventory.h"

namespace {

struct BattleMenu : BattleGame {
    void SetUp() override
    {
        BattleGame::SetUp();
        platform::setheadless(true);
        initgraphics();
        bview = BattleView{};
        heroesdoc["heroes"] = {{{"name", "Ada"}, {"level", 5}, {"stats", {{"hp", {40, 999}}, {"speed", {60, 200}}}}}};
        itemsdoc["items"] = {{{"name", "Stick"}}};
        attacksdoc["attacks"] = {{{"name", "Strike"}}};
        enemiesdoc["enemies"] = {{{"name", "Rat"}, {"stats", {{"hp", 12}}}}};
        formationsdoc["formations"] = {{{"enemies", {{{"enemy", 0}, {"x", 40}, {"y", 60}}}}}};
        ready(1);
        setupbattle(b, 0, 0);
        b.heromenu = 0;
    }
    void TearDown() override
    {
        closegraphics();
        BattleGame::TearDown();
    }
    void key(int control)
    {
        ctrl.fill(0);
        if (control >= 0) ctrl[static_cast<size_t>(control)] = 2;
    }
};

using control::up, control::down, control::left, control::right;

// The spell grid: three columns, no wrap along a row, the cancel row (24)
// below the last row and above the first; right from the last cell reaches it.
TEST_F(BattleMenu, SpellGridCursor)
{
    struct Case { int from, key, to; } cases[] = {
        {0, up, 24}, {2, up, 24}, {3, up, 0}, {24, up, 21},
        {22, down, 24}, {21, down, 24}, {24, down, 0}, {4, down, 7},
        {0, left, 0}, {3, left, 2}, {24, left, 24},
        {2, right, 3}, {23, right, 24}, {24, right, 24},
    };
    bview.menu[0].list = HeroList::spells;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " key " << c.key);
        bview.menu[0].spellcursor = c.from;
        key(c.key);
        runspelllist(b, 0);
        EXPECT_EQ(bview.menu[0].spellcursor, c.to);
    }
}

// The item list: 198 slots in rows of three, 27 shown; the first shown slot
// follows the cursor a row at a time and pages move 27 slots.
TEST(BattleItemList, CursorAndPage)
{
    enum Key { up, down, left, right, pageup, pagedown };
    struct Case { int c, f; Key key; int toc, tof; } cases[] = {
        {1, 0, up, 1, 0},                  // the top row stays
        {4, 0, up, 1, 0},
        {26, 0, down, 29, 3},              // past the view: it scrolls one row
        {196, 171, down, 196, 171},        // the last row stays
        {197, 171, right, 197, 171},
        {0, 0, left, 0, 0},
        {3, 3, left, 2, 0},
        {30, 27, pageup, 3, 0},
        {10, 0, pageup, 1, 0},             // back up to the first row, as close as it gets
        {10, 0, pagedown, 37, 27},
        {190, 171, pagedown, 196, 171},    // stops on the last row
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.c << "," << c.f << " key " << c.key);
        int cur = c.c, top = c.f;
        ItemKeys k;
        k.up = c.key == up, k.down = c.key == down, k.left = c.key == left, k.right = c.key == right;
        k.pageup = c.key == pageup, k.pagedown = c.key == pagedown;
        moveitemcursor(cur, top, k);
        EXPECT_EQ(cur, c.toc);
        EXPECT_EQ(top, c.tof);
    }
}

// The command menu wraps over its rows; cancel closes it and keeps the turn.
TEST_F(BattleMenu, CommandMenuWrapsAndCancelKeepsTheTurn)
{
    buildheromenu(b, 0);
    const int last = bview.menu[0].lastrow;
    ASSERT_GT(last, 0);   // attack, the item row at least
    bview.menu[0].row = 0;
    key(up);
    runcommandmenu(b, 0);
    EXPECT_EQ(bview.menu[0].row, last);
    key(down);
    runcommandmenu(b, 0);
    EXPECT_EQ(bview.menu[0].row, 0);

    b.ready[0] = 1;
    key(control::menu);
    runcommandmenu(b, 0);
    EXPECT_EQ(b.heromenu, -1);
    EXPECT_EQ(b.ready[0], 1);
    EXPECT_EQ(b.queuedAttack[0], 0);
}

// Target selection over three enemies placed in an L: single moves to the
// nearest on the pressed side, spread selects all past the edge and falls
// back to one on the next left or right, setting 1 selects all at once.
TEST_F(BattleMenu, TargetCursorModes)
{
    for (int f : {4, 5, 6}) putfighter(b, f, 10);
    b.sprite[4].x = 40, b.sprite[4].y = 60;
    b.sprite[5].x = 40, b.sprite[5].y = 110;
    b.sprite[6].x = 90, b.sprite[6].y = 60;
    struct Case {
        int setting;
        std::vector<int> keys;
        int cursor;
        std::vector<int> selected;
    } cases[] = {
        {0, {}, 4, {}},
        {0, {down}, 5, {}},
        {0, {right}, 6, {}},
        {0, {right, right}, 6, {}},            // nothing further right; no spread in setting 0
        {2, {right, right}, 6, {4, 5, 6}},     // spread past the edge
        {2, {right, right, left}, 6, {}},      // back to one target
        {1, {}, 4, {4, 5, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "setting " << c.setting << ", " << c.keys.size() << " keys");
        Attack& a = b.attackcache[0];
        a = makeattack({{atkword::targetsetting, c.setting}});
        b.queuedAttack[0] = 1;
        starttargeting(b, 0);
        ASSERT_TRUE(b.targeting);
        for (int k : c.keys) {
            key(k);
            runtargetselection(b, 0);
        }
        EXPECT_EQ(b.targetcursor, c.cursor);
        std::vector<int> sel;
        for (int t = 0; t < fighters; ++t)
            if (b.selectedTargets[static_cast<size_t>(t)]) sel.push_back(t);
        EXPECT_EQ(sel, c.selected);
    }

    // Use confirms: the list is every selected target, and the turn is used.
    b.attackcache[0] = makeattack({{atkword::targetsetting, 1}});
    b.queuedAttack[0] = 1;
    b.ready[0] = 1;
    starttargeting(b, 0);
    key(control::use);
    runtargetselection(b, 0);
    EXPECT_FALSE(b.targeting);
    EXPECT_EQ(b.heromenu, -1);
    EXPECT_EQ(b.ready[0], 0);
    EXPECT_EQ(targetcount(b, 0), 3);

    // Cancel drops the attack and leaves the menu open.
    b.heromenu = 0;
    b.queuedAttack[0] = 1;
    starttargeting(b, 0);
    key(control::menu);
    runtargetselection(b, 0);
    EXPECT_FALSE(b.targeting);
    EXPECT_EQ(b.queuedAttack[0], 0);
    EXPECT_EQ(b.heromenu, 0);

    // An attack with no one to pick is not left queued.
    for (int f : {4, 5, 6}) b.sprite[static_cast<size_t>(f)].v = 0;
    b.queuedAttack[0] = 1;
    starttargeting(b, 0);
    EXPECT_FALSE(b.targeting);
    EXPECT_EQ(b.queuedAttack[0], 0);
}

// Attacks of tens of thousands of hits, in every pattern, still end within
// a bounded number of frames, and leave nothing showing.
TEST_F(BattleMenu, HugeHitCountsEnd)
{
    for (int pattern = 0; pattern <= 10; ++pattern) {
        SCOPED_TRACE(pattern);
        putfighter(b, 4, 1000000);
        b.sprite[4].x = 40, b.sprite[4].y = 60;
        b.attackcache[0] = makeattack({{atkword::hits, 30000}, {atkword::pattern, pattern}, {atkword::motion, pattern % 9},
                                       {atkword::picture, 999}},
                                      {atkbit::exacthits}, 0);
        b.attacker = 0;
        b.attackid = 0;
        b.targets[0].fill(-1);
        b.targets[0][0] = 4;
        buildanimation(b);
        int frames = 0;
        while (b.attacker >= 0 && frames < 100000) {
            stepanimation(b);
            updatesprites(b);
            ++frames;
        }
        EXPECT_EQ(b.attacker, -1);
        EXPECT_LT(frames, 20000);
        for (int e = firsteffect; e < battlers; ++e) EXPECT_EQ(b.sprite[static_cast<size_t>(e)].v, 0) << e;
    }
}

} // namespace
