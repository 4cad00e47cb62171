// The battle screen driven frame by frame: fights that end at once, and
// records that point at pictures and backdrops the game does not have.
#include "battle/battlescreen.h"
#include "battle/battleview.h"
#include "gfx/input.h"
#include "gfx/video.h"
#include "platform/platform.h"
#include "state/runopts.h"
#include "unit/battletesting.h"
#include "world/inventory.h"

namespace {

struct BattleScreenTest : BattleGame {
    void SetUp() override
    {
        BattleGame::SetUp();
        platform::setheadless(true);
        initgraphics();
        drawpage = 1;
        vispage = 0;
        runopts.frames = -1;
        heroesdoc["heroes"] = {{{"name", "Ada"}, {"level", 5}, {"battlepicture", 40}, {"battlepalette", 70},
                                {"stats", {{"hp", {40, 999}}, {"attack", {20, 500}}, {"aim", {30, 200}}, {"speed", {60, 200}}}}}};
        itemsdoc["items"] = {{{"name", "Stick"}}};
        attacksdoc["attacks"] = {{{"name", "Strike"}, {"picture", 77}, {"palette", 500}}};
        enemiesdoc["enemies"] = {
            {{"name", "Ghost"}, {"picture", 60}, {"palette", 300}, {"flags", {"ignored"}}, {"stats", {{"hp", 12}}}},
            {{"name", "Rat"}, {"picture", 61}, {"size", "large"}, {"stats", {{"hp", 1}}}, {"gold", 9}},
        };
        formationsdoc["formations"] = {
            {{"enemies", nlohmann::json::array()}},
            {{"enemies", {{{"enemy", 0}, {"x", 40}, {"y", 60}}}}},
            {{"enemies", {{{"enemy", 1}, {"x", 40}, {"y", 60}}}}, {"backdrop", 45}},
        };
        ready(1);
        // One 16-colour palette; the numbers above point past it.
        writefilebytes(dir / "test.pal", wordrecordfile({{4444, 0}, {0x0201, 0x0403, 0x0605, 0x0807}}, 8));
    }
    void TearDown() override
    {
        closegraphics();
        BattleGame::TearDown();
    }
    // Frames until the screen ends (or the limit).
    int run(BattleScreen& s, int limit)
    {
        startscreen(s);
        int frames = 0;
        while (frames < limit && runframe(s)) ++frames;
        return frames;
    }
};

// No enemy at all, or only one that counts as beaten while it lives: a
// victory within a few frames, with nothing to reward.
TEST_F(BattleScreenTest, NoLivingEnemyIsAVictoryAtOnce)
{
    for (int formation : {0, 1, 9}) {   // 9: a formation the game does not have
        SCOPED_TRACE(formation);
        BattleScreen s(formation);
        const int32_t goldbefore = gold;
        EXPECT_LT(run(s, 50), 5);
        EXPECT_EQ(s.result, 1);
        EXPECT_FALSE(s.gameover);
        EXPECT_EQ(lastbattle.end, BattleEnd::victory);
        EXPECT_EQ(lastbattle.gold, 0);
        EXPECT_EQ(lastbattle.exp, 0);
        EXPECT_EQ(gold, goldbefore);
        EXPECT_EQ(activebattle, nullptr);
    }
}

// Pictures, palettes and a backdrop the game does not hold: the fight runs
// on (nothing drawn for them) and is won by the attack command.
TEST_F(BattleScreenTest, MissingPicturesAndBackdropDrawNothingAndTheFightGoesOn)
{
    BattleScreen s(2);
    startscreen(s);
    int frames = 0;
    bool attacked = false;
    // Until the end screens, which wait for a key.
    while (frames < 2000 && runframe(s) && activebattle && activebattle->endscreen == 0) {
        ++frames;
        Battle& b = *activebattle;
        if (b.heromenu == 0) {
            herocommand(b, 0, 1, {});   // Strike, aimed by the rules
            attacked = true;
        }
    }
    EXPECT_TRUE(attacked);
    ASSERT_NE(activebattle, nullptr);
    EXPECT_EQ(activebattle->outcome, 1);
    EXPECT_EQ(activebattle->rewardgold, 9);
}

// The end screens wait for use or cancel on each screen that has something
// to say, pass the others in the same frame, and put a found item in the
// inventory only when its screen shows it.
TEST_F(BattleScreenTest, EndScreensWaitForAKeyAndGiveItemsWhenShown)
{
    setupbattle(b, 2, 0);
    bview = BattleView{};
    learnedspells.fill(0);
    for (auto& h : herostats) h.max[12] = 0;
    b.rewardgold = 9;
    b.founditems[0] = {0, 2};
    b.endscreen = 1;
    auto frame = [&](bool confirm) {
        ctrl.fill(0);
        if (confirm) ctrl[control::use] = 2;
        runendscreens(b);
    };
    frame(false);
    EXPECT_EQ(b.endscreen, 1);                 // the gold screen waits
    EXPECT_EQ(countitem(0), 0);
    frame(true);                               // no level, no spell: on to the item
    EXPECT_EQ(b.endscreen, 4);
    EXPECT_EQ(countitem(0), 2);
    frame(false);
    EXPECT_EQ(b.endscreen, 4);
    EXPECT_EQ(countitem(0), 2);                // given once
    frame(true);
    EXPECT_EQ(b.endscreen, -1);

    // Nothing won: straight through in one frame.
    Battle empty;
    setupbattle(empty, 0, 0);
    bview = BattleView{};
    empty.endscreen = 1;
    ctrl.fill(0);
    runendscreens(empty);
    EXPECT_EQ(empty.endscreen, -1);
}

} // namespace
