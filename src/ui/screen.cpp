#include "ui/screen.h"

#include "audio/audio.h"
#include "core/exit.h"
#include "gfx/input.h"
#include "gfx/video.h"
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

void runscreen(Screen& s)
{
    const FrameRules r = s.rules();
    s.interrupted = false;
    s.enter();
    if (r.keywait) {
        runkeywait(s);
        return;
    }
    if (r.primekeys) setkeys();
    for (;;) {
        beginframe();
        if (r.controls) readcontrols();
        else if (keyval(-1)) exitprogram(false);
        if (r.playtime) advanceplaytime();
        if (r.timers >= 0 && screentimers && screentimers(r.timers)) {
            s.interrupted = true;
            return;
        }
        if (!s.step()) return;
        if (r.exchangefirst) {
            exchangepages();
            s.draw(drawpage);
        } else {
            s.draw(drawpage);
            exchangepages();
        }
        if (fadecountdownstep(s.fadecountdown)) s.fadingin();
        framewait();
    }
}
