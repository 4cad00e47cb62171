// Script commands that open the main menu and its screens.
#include "menus/menus.h"

#include "script/scriptcore.h"
#include "script/scriptengine.h"
#include "state/gamestate.h"
#include "world/autotags.h"
#include "world/npc.h"

namespace {

int32_t arg(int i) { return commandargs[static_cast<size_t>(i)]; }

// Returns true for the ids handled here, even when a hero slot outside 0 to 3 makes the command do
// nothing.
bool menucommands(int32_t id)
{
    const int32_t a = arg(0);
    switch (id) {
    // Asks even when the party has one hero; a cancelled pick stores -1.
    case cmd::pickhero: resultregister = pickhero(135, "Which Hero?", true); return true;
    case cmd::spellmenu: if (a >= 0 && a <= 3) spellmenu(a); return true;
    case cmd::showmapoverview: mapoverview(); return true;
    case cmd::statusscreen: if (a >= 0 && a <= 3) statusscreen(a); return true;
    case cmd::itemmenu: {
        const int box = itemmenu();
        // The box is left as a request here, whereas the main menu shows it itself.
        if (box > 0) scriptrequests.textbox = box;
        return true;
    }
    case cmd::equipmenu: if (a >= 0 && a <= 3) equipmenu(a); return true;
    case cmd::orderscreen: teamscreen(false); return true;
    case cmd::teamscreen: teamscreen(true); return true;
    case cmd::mainmenu:
        mainmenu();
        // mainmenu() leaves these two updates to its caller.
        updateitemtags();
        refreshnpcvisibility();
        return true;
    default: return false;
    }
}

CommandGroup reg(6, menucommands);

} // namespace
