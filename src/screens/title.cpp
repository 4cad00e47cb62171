/*
 * Shows the title backdrop, which enter() loads once into page 3 and draw() copies to each frame.
 * step() sets started just before the tests that can start the game, so every exit among them
 * reports true, and clears it again when the screen goes on. The menu key is tested first, so it
 * wins over a start key pressed in the same frame.
 */
#include "screens/title.h"

#include "audio/audio.h"
#include "gfx/input.h"
#include "gfx/video.h"
#include "state/gamestate.h"
#include "state/session.h"

#include <cstddef>

void playtitlemusic()
{
    if (gen[genword::titlemusic] > 0) playsong(gen[genword::titlemusic] - 1);
}

void TitleScreen::enter()
{
    clearpage(3);
    loadpage(lumppath("mxs"), gen[genword::titlebackdrop], 3);
    playtitlemusic();
    setmusicvolume(musicvolume);
    fadecountdown = 2;
}

bool TitleScreen::step()
{
    if (ctrl[control::menu] > 1) {
        started = false;
        return false;
    }
    started = true;
    if (ctrl[control::use] > 1) return false;
    for (int k = 2; k <= 88; ++k)
        if (keyval(k) > 1) return false;
    // A joystick that answers on the title screen starts the game too,
    // unless it was already set up.
    for (int j = 0; j < 2; ++j) {
        bool present = readjoy(joycal, j);
        joypresent[static_cast<size_t>(j)] = present ? 1 : 0;
        if (!present) continue;
        // Bindings that are both nonzero mean this joystick was set up before: it is marked absent
        // and the next one is tried.
        if (joycal[joyfield::usebutton] != 0 && joycal[joyfield::menubutton] != 0) {
            joypresent[static_cast<size_t>(j)] = 0;
            continue;
        }
        joycal[joyfield::usebutton] = joycal[joyfield::menubutton] = -1;
        loadjoyset();
        joycal[joyfield::usebutton] = joycal[joyfield::menubutton] = -1;
        return false;
    }
    started = false;
    return true;
}

void TitleScreen::draw(int page) { copypage(3, page); }

bool titlescreen()
{
    TitleScreen s;
    runscreen(s);
    return s.started;
}
