// Single commands of the attack animation queue, written by hand and run
// frame by frame as the battle screen does (the queue's step, then the
// sprites' movement), checked on the battlers they act on.
#include "battle/battleview.h"
#include "unit/battletesting.h"

namespace {

// The queue's command numbers.
enum : int32_t { end = 0, move = 2, place = 3, show = 5, hide = 6, frame = 7, moveto = 8, waitmoves = 9, wait = 13, toggle = 14 };
constexpr int fx = firsteffect;

struct AnimOps : BattleGame {
    void SetUp() override
    {
        BattleGame::SetUp();
        // The view is shared between tests, so it is reset before each one.
        bview = BattleView{};
        heroesdoc["heroes"] = {{{"name", "Ada"}, {"level", 5}, {"stats", {{"hp", {40, 999}}}}}};
        attacksdoc["attacks"] = {{{"name", "Strike"}}};
        enemiesdoc["enemies"] = {{{"name", "Rat"}, {"stats", {{"hp", 12}}}}};
        formationsdoc["formations"] = {{{"enemies", {{{"enemy", 0}, {"x", 40}, {"y", 60}}}}}};
        ready(1);
        setupbattle(b, 0, 0);
        b.attacker = 0;
        b.attackid = 0;
        // Marks the queue as already filled, because the tests push its commands themselves.
        b.animationbuilt = true;
    }
    // Queues the commands, first to run first.
    void queue(std::initializer_list<int32_t> cmds)
    {
        for (int32_t c : cmds) b.queue.push(c);
        // The queue is popped from the top, so the commands just pushed above queuebase are turned
        // round to make the first one come out first.
        b.queue.reverse(b.queuebase);
    }
    void frames(int n)
    {
        for (int k = 0; k < n; ++k) {
            // Commands run before movement, so a move started in a frame already takes its first
            // step in that same frame.
            stepanimation(b);
            updatesprites(b);
        }
    }
    const BattlerSprite& s(int f) const { return b.sprite[static_cast<size_t>(f)]; }
};

TEST_F(AnimOps, WaitShowHideAndFrames)
{
    // The closing wait of 1000 keeps the queue from running empty, which would end the attack and
    // reset what is checked here.
    queue({show, fx, frame, 4, 3, frame, weaponsprite, 2, wait, 3, toggle, 0, wait, 1, frame, 0, 5, hide, fx,
           wait, 1000});
    frames(1);
    EXPECT_EQ(s(fx).v, 1);
    EXPECT_EQ(b.frame[weaponsprite], 2);
    EXPECT_EQ(b.frame[4], 0) << "an enemy's frame is not the command's to change";
    // The wait holds the commands after it for three frames.
    frames(2);
    EXPECT_EQ(b.walkFlag[0], 0);
    frames(1);
    EXPECT_EQ(b.walkFlag[0], 1) << "the toggle starts the walk";
    EXPECT_EQ(s(fx).v, 1);
    frames(1);
    EXPECT_EQ(b.frame[0], 5);
    EXPECT_EQ(b.walkFlag[0], 0) << "a frame change stops the walk";
    EXPECT_EQ(s(fx).v, 0);
    EXPECT_EQ(b.attacker, 0);
    EXPECT_EQ(b.animwait, 1000);
}

TEST_F(AnimOps, MovesRunOverFramesAndWaitMovesHoldsUntilTheyStop)
{
    // From (10, 20) to (40, 50) in 3 steps is 10 a frame on each axis. The later move has a count
    // of -2 and a step of 5, so x goes 40, 35, 30 and then rests.
    queue({place, fx, 10, 20, 1, show, fx, moveto, fx, 40, 50, 3, 3, waitmoves, hide, fx,
           move, fx, -2, 0, 5, 0, wait, 1000});
    frames(1);
    EXPECT_EQ(s(fx).d, 1);
    EXPECT_EQ(s(fx).x, 20) << "placed at 10, then one step of 10";
    EXPECT_EQ(s(fx).y, 30);
    EXPECT_EQ(s(fx).moveX, 2);
    // The sprite arrives in frame 3, but only after that frame's commands have run, so the hide
    // waits until frame 4.
    frames(2);
    EXPECT_EQ(s(fx).x, 40);
    EXPECT_EQ(s(fx).y, 50);
    EXPECT_EQ(s(fx).v, 1) << "still waiting for the move to end";
    frames(1);
    EXPECT_EQ(s(fx).v, 0);
    EXPECT_EQ(s(fx).x, 35) << "a negative count moves against the step";
    frames(1);
    EXPECT_EQ(s(fx).x, 30);
    frames(1);
    EXPECT_EQ(s(fx).x, 30);
}

TEST_F(AnimOps, EndSendsEveryoneHomeAndClearsTheEffects)
{
    const int32_t hx = s(0).homeX, ex = s(4).homeX;
    b.stats.max(0, bstat::hp) = 40;
    // A fifth of 40 is 8, so 7 HP counts as weak.
    b.stats.cur(0, bstat::hp) = 7;   // below a fifth
    queue({place, 0, 200, 10, 0, place, 4, 1, 1, 0, show, fx, show, 30, wait, 2, end});
    frames(1);
    EXPECT_EQ(s(0).x, 200);
    EXPECT_EQ(s(fx).v, 1) << "a battler out of range is skipped, the rest runs";
    frames(2);
    EXPECT_EQ(b.attacker, -1);
    EXPECT_EQ(s(0).x, hx);
    EXPECT_EQ(s(4).x, ex);
    EXPECT_EQ(s(fx).v, 0);
    EXPECT_EQ(b.frame[0], 6) << "a weak hero shows the weak pose";
    // Nothing of the attack may stay above queuebase, or the next one would run leftover commands.
    EXPECT_EQ(b.queue.depth(), b.queuebase);
}

TEST_F(AnimOps, AnEmptyQueueEndsTheAttack)
{
    // No end command is queued: frame 1 reads the wait, and frame 2 finds nothing left and
    // finishes the attack.
    queue({wait, 1});
    frames(2);
    EXPECT_EQ(b.attacker, -1);
}

} // namespace
