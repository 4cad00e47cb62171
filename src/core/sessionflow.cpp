#include "core/sessionflow.h"

#include "audio/audio.h"
#include "core/exit.h"
#include "core/herojoin.h"
#include "core/mainloop.h"
#include "data/gendata.h"
#include "gfx/input.h"
#include "gfx/video.h"
#include "save/resetgame.h"
#include "script/scriptengine.h"
#include "state/gamestate.h"
#include "state/session.h"
#include "world/autotags.h"
#include "world/preparemap.h"
#include "world/walkabout.h"

namespace {

constexpr int slotnewgame = -1, slotexit = -2;

// The slot menu (saved games) is not built yet: every choice is a new game.
// This is the one place where the title screen's choice becomes a slot.
int slotmenu(int /*mode*/)
{
    return slotnewgame;
}

void resetwalkstate()
{
    for (InventorySlot& s : inventory) {
        s.used = 0;
        s.text = std::string(11, ' ');
    }
    gold = gen[genword::startgold];
    walkspeed.fill(4);
    for (size_t i = 0; i < 16; ++i) {
        trailx[i] = gen[genword::startx] * 20;
        traily[i] = gen[genword::starty] * 20;
        trailz[i] = 0;
        traildir[i] = 2;
    }
}

void playtitlemusic()
{
    if (gen[genword::titlemusic] > 0) playsong(gen[genword::titlemusic] - 1);
}

} // namespace

// Returns true to go on, false when the player cancels.
bool titlescreen()
{
    clearpage(3);
    loadpage(lumppath("mxs"), gen[genword::titlebackdrop], 3);
    playtitlemusic();
    setmusicvolume(musicvolume);
    setkeys();
    int fadecount = 2;
    for (;;) {
        setwait(frameperiod);
        setkeys();
        readcontrols();
        if (ctrl[control::menu] > 1) return false;
        if (ctrl[control::use] > 1) return true;
        for (int k = 2; k <= 88; ++k)
            if (keyval(k) > 1) return true;
        // A joystick that answers on the title screen starts the game too,
        // unless it was already set up.
        for (int j = 0; j < 2; ++j) {
            bool present = readjoy(joycal, j);
            joypresent[static_cast<size_t>(j)] = present ? 1 : 0;
            if (!present) continue;
            if (joycal[joyfield::usebutton] != 0 && joycal[joyfield::menubutton] != 0) {
                joypresent[static_cast<size_t>(j)] = 0;
                continue;
            }
            joycal[joyfield::usebutton] = joycal[joyfield::menubutton] = -1;
            loadjoyset();
            joycal[joyfield::usebutton] = joycal[joyfield::menubutton] = -1;
            return true;
        }
        std::swap(drawpage, vispage);
        setvispage(vispage);
        copypage(3, drawpage);
        if (fadecount == 1) {
            fadecount = 0;
            setmusicvolume(musicvolume);
            fadein();
        } else if (fadecount > 1) {
            fadecount -= 1;
        }
        dowait();
    }
}

void sessionloop()
{
    for (;;) {
        resetwalkstate();                                                      // 1
        gameover = false;                                                      // 2
        quittotitle = 0;
        resetwalkabout();
        walk.encountercountdown = randomcountdown();
        walk.currentmap = gen[genword::startmap];
        walk.previousmap = -1;
        copyworkingrecords();                                                  // 3

        int choice = slotnewgame;                                              // 4
        bool cancelled = false;
        if (genbit(genword::options, optionbit::skiptitle)) {
            loadjoyset();
            if (!genbit(genword::options, optionbit::skipload)) {
                playtitlemusic();
                setmusicvolume(musicvolume);
                clearpage(3);
                choice = slotmenu(2);
            }
        } else {
            if (!titlescreen()) cancelled = true;
            else if (!genbit(genword::options, optionbit::skipload)) choice = slotmenu(1);
        }
        if (!cancelled) {
            setmusicvolume(0);                                                 // 5
            stopsong();
            fadeout(0, 0, 0);
        }
        if (cancelled || choice == slotexit) break;                            // 6
        if (choice >= 0) {
            // 7: saved games are not built yet; the slot menu never offers one.
        } else {                                                               // 8
            clearpage(0);
            clearpage(1);
            addhero(1, 0);
            if (gen[genword::newgamescript] > 0) startscript(gen[genword::newgamescript], "newgame");
        }
        preparemap();                                                          // 9
        loadtagtables();
        updateherotags();
        walk.fadein = 1;
        walk.forcestepend = true;
        walkabout();
        resetgame();                                                           // 10
        if (genbit(genword::options, optionbit::skiptitle) &&
            (genbit(genword::options, optionbit::skipload) || quittotitle == 2))
            break;
    }
    // 11: games picked in a file browser would restart start-up here; until the
    // browser exists every game comes from the command line.
    exitprogram(true, 0);
}
