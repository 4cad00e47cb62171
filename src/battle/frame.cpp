// One battle frame, the rule steps in their order: debug keys, running away,
// the attack in progress, deaths, the turn cursors and the gauge, enemy
// choices, victory and the exit tests.
#include "battle/battle.h"
#include "battle/battlerecords.h"

#include "state/gamestate.h"

// Advances a battle by one frame and tells the caller whether it goes on. An attack waits in
// queuedAttack until startqueuedattack makes its owner the attacker; battleframe then builds and
// steps its animation, and the gauge and other queued attacks stand still while an attacker is
// set. Sprite movement and the dying countdown run here on each frame that gets past the flee
// exit, because victory waits for that countdown. Where a drawing or menu hook is absent,
// battleframe uses a plain fallback or skips the step.
void updatesprites(Battle& b)
{
    for (int f = 0; f < firsteffect + 12; ++f) {
        BattlerSprite& s = b.sprite[static_cast<size_t>(f)];
        // The sign of the count gives the direction and its size the frames left: count 10 with
        // step 6 adds 60 in all, count -10 takes 60 away.
        auto move = [](int32_t& pos, int32_t& count, int32_t step) {
            if (count > 0) { pos += step; --count; }
            else if (count < 0) { pos -= step; ++count; }
        };
        move(s.x, s.moveX, s.stepX);
        move(s.y, s.moveY, s.stepY);
        move(s.z, s.moveZ, s.stepZ);
    }
    for (int f = firstenemy; f < fighters; ++f) {
        const size_t i = static_cast<size_t>(f);
        if (b.dying[i] <= 0) continue;
        if (b.fleeing[i]) {
            b.sprite[i].x -= 10;
            b.sprite[i].d = 1;
        }
        // The sprite is hidden on the frame the countdown reaches 0, so a defeated enemy stays
        // visible until then.
        if (--b.dying[i] == 0) b.sprite[i].v = 0;
    }
}

namespace {

// Looks only at the fighter under fightercursor. queuedAttack holds the attack number plus one,
// with 0 for none, so 8 starts attack 7. Clearing animationbuilt makes the next frame build the
// animation before stepping it.
void startqueuedattack(Battle& b)
{
    const int f = b.fightercursor;
    const size_t i = static_cast<size_t>(f);
    if (b.queuedAttack[i] > 0 && b.delay[i] == 0) {
        b.attacker = f;
        b.attackid = b.queuedAttack[i] - 1;
        b.animationbuilt = false;
        b.queuedAttack[i] = 0;
    }
}

// Each cursor moves one slot per frame, so fighters who are ready together get their turns one
// after another. A new chooser is taken only when that side has none.
void opencursors(Battle& b)
{
    b.herocursor = (b.herocursor + 1) % herofighters;
    const int h = b.herocursor;
    if (b.heromenu < 0 && b.ready[static_cast<size_t>(h)] && b.stats.cur(h, bstat::hp) > 0 && b.outcome == 0) {
        b.heromenu = h;
        b.listopen = false;
    }
    b.enemycursor = b.enemycursor + 1 >= fighters ? firstenemy : b.enemycursor + 1;
    const int e = b.enemycursor;
    if (b.enemychoosing < 0 && b.ready[static_cast<size_t>(e)] && b.stats.cur(e, bstat::hp) > 0 && b.outcome == 0)
        b.enemychoosing = e;
}

} // namespace

bool battleframe(Battle& b, const BattleFrameInput& in)
{
    if (b.exited) return false;
    b.now = in.now;
    b.parity ^= 1;
    ++b.round;
    const bool debugkeys = !genbit(genword::options, optionbit::nodebugkeys);
    if (debugkeys && in.key62) b.fleecounter = 11;
    if (debugkeys && in.key63) b.rewardexp = 1000000;

    runaway(b, in.menu, in.run);
    // Tested before any attack is stepped, so a completed escape ends the battle first.
    if (b.fleecounter > 10) {
        exitbattle(b, 0);
        return false;
    }
    if (debugkeys && in.key87) b.debugdisplay = !b.debugdisplay;

    if (b.attacker >= 0 && !b.animationbuilt && b.endscreen == 0) {
        if (b.buildanimation) b.buildanimation(b);
        else beginattack(b);
    }
    // Tested afresh after the build, so a new animation can take its first step in the same frame.
    // Fleeing holds it still.
    if (b.attacker >= 0 && b.animationbuilt && b.endscreen == 0 && b.fleecounter == 0) {
        if (b.stepanimation) b.stepanimation(b);
        else playattackheadless(b);
    }
    updatesprites(b);

    b.fightercursor = (b.fightercursor + 1) % fighters;
    if (b.attacker < 0 && b.endscreen == 0) {
        runtimegauge(b);
        startqueuedattack(b);
    }
    opencursors(b);
    if (b.endscreen == 0 && b.enemychoosing >= 0) chooseenemyaction(b, b.enemychoosing);
    if (b.endscreen == 0 && b.heromenu >= 0 && b.runheromenus) b.runheromenus(b);
    if (b.drawbattle) b.drawbattle(b);

    // The step from -1 to -2 comes a frame after -1 is set by the fallback below; -2 then leads to
    // the exit as a victory.
    if (b.endscreen == -1) b.endscreen = -2;
    else if (b.endscreen > 0) {
        if (b.runendscreens) {
            b.runendscreens(b);
        } else {
            for (int k = 0; k < static_cast<int>(b.founditems.size()) && b.founditems[static_cast<size_t>(k)].count > 0; ++k)
                takefounditem(b, k);
            b.endscreen = -1;
        }
    }

    // The victory step is held back until no enemy is still counting down its death.
    if (b.outcome == 1 && b.endscreen == 0) {
        bool dying = false;
        for (int f = firstenemy; f < fighters; ++f) dying = dying || b.dying[static_cast<size_t>(f)] > 0;
        if (!dying) victory(b);
    }

    if (b.endscreen == -2) {
        exitbattle(b, 1);
        return false;
    }
    if (b.outcome == 2) {
        b.gameover = true;
        exitbattle(b, 0);
        return false;
    }
    if (b.cannotruntimer > 0) --b.cannotruntimer;
    if (b.captiontime > 0) --b.captiontime;
    if (in.timerend) {
        b.gameover = false;
        // Set before exitbattle, which would otherwise record a victory for result 1.
        b.end = BattleEnd::timer;
        exitbattle(b, 1);
        return false;
    }
    return true;
}
