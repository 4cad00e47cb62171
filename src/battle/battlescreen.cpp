// The battle screen: set-up of the pictures, palettes, backdrop and song
// around the rules' set-up, then one rules frame per screen frame with the
// screen's own steps (the animated backdrop, the pause, the drawing) in
// their places, and the way out.
#include "battle/battlescreen.h"

#include "audio/audio.h"
#include "battle/battle.h"
#include "battle/battleview.h"
#include "data/font.h"
#include "gfx/input.h"
#include "gfx/text.h"
#include "gfx/video.h"
#include "platform/platform.h"
#include "state/gamestate.h"
#include "util/debuglog.h"

namespace {

Battle fight;

void drawhook(Battle& b)
{
    if (b.heromenu != bview.menufor) {
        // A menu opened (or closed): it starts on its first row, no list open.
        bview.menufor = b.heromenu;
        if (isherosprite(b.heromenu)) {
            HeroMenuState& m = bview.menu[static_cast<size_t>(b.heromenu)];
            m.row = 0;
            m.list = HeroList::none;
        }
        b.listopen = false;
    }
    const int page = drawpage;
    copypage(2, page);
    updateposes(b);
    drawbattlers(b, page);
    drawinterface(b, page);
}

void menuhook(Battle& b)
{
    if (b.heromenu != bview.menufor) {
        bview.menufor = b.heromenu;
        HeroMenuState& m = bview.menu[static_cast<size_t>(b.heromenu)];
        m.row = 0;
        m.list = HeroList::none;
        b.listopen = false;
    }
    runheromenus(b);
}

// The extra frames of an animated backdrop, in turn.
void animatebackdrop(Battle& b)
{
    const int32_t frames = b.formation[34], speed = b.formation[35];
    if (frames <= 0 || gen[genword::version] <= 5) return;
    if (++bview.backdroptick <= speed) return;
    bview.backdroptick = 0;
    int next = bview.backdrop + 1;
    if (next > b.formation[32] + frames || next < b.formation[32]) next = b.formation[32];
    loadbackdrop(next);
}

void pause(Battle& b)
{
    fuzzyrect(0, 0, 320, 200, uilook[18], vispage);
    edgeprint(b.captions.pause, centretextx(b.captions.pause, 160), 95, uilook[13], vispage);
    setvispage(vispage);
    getkey();
}

} // namespace

void preparebattlescreen(Battle& b)
{
    b.buildanimation = buildanimation;
    b.stepanimation = stepanimation;
    b.runendscreens = runendscreens;
    b.runheromenus = menuhook;
    b.drawbattle = drawhook;
    for (int i = 0; i < herofighters; ++i) {
        if (partyslots[static_cast<size_t>(i)] <= 0) continue;
        loadherobattlesprite(i);
        buildheromenu(b, i);
    }
    for (int s = 0; s < enemyslots; ++s)
        if (b.formation[static_cast<size_t>(4 * s)] > 0) loadenemybattlesprite(b, s);
    loadbackdrop(b.formation[32]);
}

void BattleScreen::enter()
{
    bview = BattleView{};
    bview.songbefore = currentsong();
    for (int p = 0; p < 4; ++p) clearpage(p);
    fadeout(240, 240, 240);
    setupbattle(fight, formation_, platform::now());
    activebattle = &fight;
    bview.formationsong = fight.formation[33];
    if (bview.formationsong >= 0) {
        setmusicvolume(0);
        stopsong();
    }
    if (bview.formationsong > 0) playsong(bview.formationsong - 1);
    preparebattlescreen(fight);
    copypage(2, drawpage);
    fadecountdown = 1;
}

bool BattleScreen::step()
{
    Battle& b = fight;
    animatebackdrop(b);
    if (keyval(scancode::pause) > 0) pause(b);
    BattleFrameInput in;
    in.menu = ctrl[control::menu] > 1;
    in.run = ctrl[control::run] > 0;
    in.key62 = keyval(scancode::f4) > 1;
    in.key63 = keyval(scancode::f5) > 1;
    // The debug view answers F11, and F1 as well (F1 does nothing else here).
    in.key87 = keyval(scancode::f11) > 1 || keyval(scancode::f1) > 1;
    in.now = platform::now();
    in.timerend = screentimers && screentimers(1);
    if (battleframe(b, in)) {
        if (b.debugdisplay) drawdebug(b, drawpage);
        drawmessages(b, drawpage);
        return true;
    }
    // The fight is over.
    result = b.result;
    gameover = b.gameover;
    activebattle = nullptr;
    if (bview.formationsong > 0 || gen[3] > 0) setmusicvolume(0);
    fadeout(0, 0, 0);
    for (int p = 0; p < 4; ++p) clearpage(p);
    return false;
}

void BattleScreen::fadingin()
{
    if (bview.formationsong >= 0) setmusicvolume(musicvolume);
    fadein();
    setkeys();
}

int runbattle(int formation, bool& gameover)
{
    BattleScreen s(formation);
    runscreen(s);
    if (activebattle == &fight) activebattle = nullptr;   // a close request ended it early
    gameover = s.gameover;
    return s.result;
}
