/*
 * Runs a screen either as timed frames or as a loop of draw, key wait and step. In a frame, keys
 * and controls are sampled before the step, so the step sees fresh input. The two pages swap
 * around the draw, which works on the hidden one.
 */
#include "ui/screen.h"

#include "audio/audio.h"
#include "gfx/input.h"
#include "gfx/video.h"
#include "state/exit.h"
#include "state/gamestate.h"
#include "state/playtime.h"

#include <utility>

bool (*screentimers)(int mode) = nullptr;

void Screen::fadingin()
{
    setmusicvolume(musicvolume);
    fadein();
}

int Screen::waitkey() { return getkey(); }

void beginframe()
{
    setwait(frameperiod);
    setkeys();
}

void exchangepages()
{
    std::swap(drawpage, vispage);
    setvispage(vispage);
}

bool fadecountdownstep(int& countdown)
{
    // Fires once: from 3, the first two calls return false and the third returns true and leaves
    // 0.
    if (countdown == 1) {
        countdown = 0;
        return true;
    }
    if (countdown > 1) countdown -= 1;
    return false;
}

void framewait() { dowait(); }

namespace {

void runkeywait(Screen& s)
{
    for (;;) {
        s.draw(vispage);
        s.lastkey = s.waitkey();
        if (!s.step()) return;
    }
}

} // namespace

void startscreen(Screen& s)
{
    s.interrupted = false;
    s.enter();
    if (!s.rules().keywait && s.rules().primekeys) setkeys();
}

bool runframe(Screen& s)
{
    const FrameRules r = s.rules();
    beginframe();
    if (r.controls) readcontrols();
    else if (keyval(-1)) exitprogram(false);
    if (r.playtime) advanceplaytime();
    // Timers run before the step, so an interrupting timer skips this frame's step, draw and wait.
    if (r.timers >= 0 && screentimers && screentimers(r.timers)) {
        s.interrupted = true;
        return false;
    }
    if (!s.step()) return false;
    if (r.exchangefirst) {
        exchangepages();
        s.draw(drawpage);
    } else {
        s.draw(drawpage);
        exchangepages();
    }
    if (fadecountdownstep(s.fadecountdown)) s.fadingin();
    framewait();
    return true;
}

void runscreen(Screen& s)
{
    startscreen(s);
    if (s.rules().keywait) {
        runkeywait(s);
        return;
    }
    while (runframe(s)) {
    }
}
