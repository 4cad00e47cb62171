/*
 * Cycles through title or load menu, a new or loaded game, the walkabout loop and the reset after
 * it, until the player leaves. Each cycle first puts the party and walking state back to their
 * starting values, then a chosen save overwrites them or a new game adds its first hero. On
 * leaving, a game from the command line ends the program, while one picked in the browser is shut
 * down and start-up runs again.
 */
#include "core/sessionflow.h"

#include "audio/audio.h"
#include "core/mainloop.h"
#include "core/startup.h"
#include "data/gendata.h"
#include "gfx/input.h"
#include "gfx/video.h"
#include "save/resetgame.h"
#include "save/savegame.h"
#include "save/slotmenu.h"
#include "screens/title.h"
#include "script/scriptengine.h"
#include "state/exit.h"
#include "state/gamestate.h"
#include "state/session.h"
#include "world/autotags.h"
#include "world/herojoin.h"
#include "world/preparemap.h"
#include "world/walkabout.h"

namespace {

constexpr int slotnewgame = slotmenunewgame, slotexit = slotmenuexit;

} // namespace

// Reads the starting gold and position from gen, so the general data must be in place beforehand.
void resetwalkstate()
{
    rememberedslot = 0;
    for (InventorySlot& s : inventory) {
        s.used = 0;
        s.text = std::string(11, ' ');
    }
    gold = gen[genword::startgold];
    walkspeed.fill(4);
    // Every trail entry gets the same spot, so followers start on top of the leader. Tiles become
    // pixels: a start at x 5 gives 100.
    for (size_t i = 0; i < 16; ++i) {
        trailx[i] = gen[genword::startx] * 20;
        traily[i] = gen[genword::starty] * 20;
        trailz[i] = 0;
        traildir[i] = 2;
    }
}

void startloadedgame(const SlotImage& image, int slot)
{
    // Applied first, because the script number read from gen below should be the one in force
    // after the load.
    applyslotimage(image);
    walk.keeptrail = true;
    if (gen[genword::loadgamescript] > 0)
        startscript(gen[genword::loadgamescript], "loadgame", {slot == quicksaveslot ? -1 : slot});
    walk.samemap = true;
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

        // New game is the default, so the paths that skip the load menu need not set a choice.
        int choice = slotnewgame;                                              // 4
        bool cancelled = false;
        if (genbit(genword::options, optionbit::skiptitle)) {
            // The title screen is bypassed on this path, so the joystick settings and the title
            // music are seen to here.
            loadjoyset();
            if (!genbit(genword::options, optionbit::skipload)) {
                playtitlemusic();
                setmusicvolume(musicvolume);
                clearpage(3);
                choice = slotmenu(slotmode::loadatstart);
            }
        } else {
            if (!titlescreen()) cancelled = true;
            else if (!genbit(genword::options, optionbit::skipload)) choice = slotmenu(slotmode::load);
        }
        // A cancelled title skips this fade; the way out after the loop does its own.
        if (!cancelled) {
            setmusicvolume(0);                                                 // 5
            stopsong();
            fadeout(0, 0, 0);
        }
        if (cancelled || choice == slotexit) break;                            // 6
        SlotImage image;
        // A save that can no longer be read turns into a new game instead of an error. New game is
        // negative, so the test that follows takes the other branch.
        if (choice >= 0 && !readloadableslot(choice, image)) choice = slotnewgame;   // gone since the menu read it
        if (choice >= 0) {                                                     // 7
            startloadedgame(image, choice);
        } else {                                                               // 8
            clearpage(0);
            clearpage(1);
            // The first argument is the hero number plus one: hero 0 goes into party slot 0.
            addhero(1, 0);
            if (gen[genword::newgamescript] > 0) startscript(gen[genword::newgamescript], "newgame");
        }
        // Needs the map number and the leader's position, which both branches above have settled
        // by now.
        preparemap();                                                          // 9
        loadtagtables();
        updateherotags();
        walk.fadein = 1;
        walk.forcestepend = true;
        walkabout();
        resetgame();                                                           // 10
        // With the title skipped there may be no screen to come back to, so the cycle ends if the
        // load menu is skipped as well or quittotitle is 2. Otherwise a new cycle begins.
        if (genbit(genword::options, optionbit::skiptitle) &&
            (genbit(genword::options, optionbit::skipload) || quittotitle == 2))
            break;
    }
    // 11. A game named on the command line ends the program; one picked in
    // the file browser goes back to it through start-up.
    if (session.foundoncmdline) exitprogram(true, 0);
    setmusicvolume(0);
    fadeout(0, 0, 0);
    // Scripts, audio, the lock and the working directory go as at the exit,
    // so that nothing of this game is left when the next one starts.
    exitcleanup();
    closegraphics();
    restartstartup();
}
