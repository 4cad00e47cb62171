/*
 * Runs the game while the party is on a map, one pass through a fixed order of steps per frame,
 * until the game is over or a quit to the title is asked for. Scripts and world steps leave
 * requests in scriptrequests, walk.req and walk.loadrequest, and the loop carries them out at set
 * points of the frame. Script, world and encounter fights all pass through fightbattle, whose
 * gameover flag is acted on later in the same frame. Drawing comes last and also serves as the
 * backdrop of the menus.
 */
#include "core/mainloop.h"

#include "audio/audio.h"
#include "battle/battlescreen.h"
#include "core/sessionflow.h"
#include "data/font.h"
#include "gfx/input.h"
#include "gfx/text.h"
#include "gfx/tilemap.h"
#include "gfx/video.h"
#include "menus/menus.h"
#include "save/resetgame.h"
#include "save/savegame.h"
#include "script/scriptengine.h"
#include "script/timers.h"
#include "state/gamestate.h"
#include "state/playtime.h"
#include "ui/screen.h"
#include "util/debuglog.h"
#include "world/autotags.h"
#include "world/doors.h"
#include "world/encounter.h"
#include "world/map.h"
#include "world/npc.h"
#include "world/party.h"
#include "world/preparemap.h"
#include "world/scripthooks.h"
#include "world/textbox.h"
#include "world/tileanim.h"
#include "world/vehicle.h"
#include "world/walkabout.h"

#include <algorithm>

namespace {

// A step starts at 20 or -20 on one axis, so the leader stands squarely on a tile when both values
// are 0.
bool leaderbetweentiles() { return stepx[0] != 0 || stepy[0] != 0; }

// Gates the menu and walking. Riding and being between tiles are not covered here; the callers
// test those themselves.
bool playerfree()
{
    return !textboxshowing() && walk.fadein == 0 && !genbit(genword::suspend, suspendbit::player);
}

void drawscriptstrings(int page)
{
    // Bit 0 shows the string and bit 1 gives it a background colour: flags 3 prints on a
    // background, 1 prints edged text, and 2 is skipped.
    for (const ScriptString& s : scripttexts) {
        if (!(s.flags & 1)) continue;
        if (s.flags & 2) {
            textcolor(s.foreground, s.background);
            printstr(s.text, s.x, s.y, page);
        } else {
            edgeprint(s.text, s.x, s.y, s.foreground, page);
        }
    }
}

// A fight from an encounter, a text box or a script, and the way back into
// the map as after a battle: the song before it, the timers that ran out
// during it, the after-battle script with the result. A defeat leaves the
// game-over flag set for this frame's game-over step.
int fightbattle(int formation)
{
    gameover = false;
    // Noted before runbattle, while the map's song is still the current one.
    walk.songtorestore = currentsong();
    bool lost = false;
    const int result = runbattle(formation, lost);
    // Only the lost flag decides the game over; the result value is kept apart for the
    // after-battle script.
    gameover = lost;
    rearmtimers();
    walk.afterbattle = true;
    walk.battleresult = result;
    preparemap();
    // A non-zero fadein also keeps playerfree false, so the player cannot walk or open the menu
    // until the fade has been dealt with.
    walk.fadein = 2;
    return result;
}

// Requests that scripts leave for the main loop, in their fixed order.
void carryoutscriptrequests()
{
    ScriptRequests& r = scriptrequests;
    if (r.textbox >= 0) {
        showtextbox(r.textbox);
        r.textbox = -1;
    }
    if (r.door >= 0) {
        // Through the door test: a door the table does not hold is not used,
        // and a lower-numbered door under the leader comes first.
        int door = r.door;
        // Cleared before it is acted on, as with the battle and the teleport below, so that a
        // request made while this one is carried out is not wiped afterwards.
        r.door = -1;
        doortest(door);
    }
    if (r.battle >= 0) {
        const int formation = r.battle;
        r.battle = -1;
        // A script's fight hands its result back through resultregister; fights from world
        // requests and encounters leave that register alone.
        resultregister = fightbattle(formation);
    }
    if (r.teleport) {
        r.teleport = false;
        walk.currentmap = r.teleportmap;
        // Positions are in pixels, 20 to a tile, so tile 3 becomes 60. The steps are zeroed so
        // that a walk begun on the old map does not carry the leader off the target tile.
        trailx[0] = r.teleportx * 20;
        traily[0] = r.teleporty * 20;
        stepx[0] = 0;
        stepy[0] = 0;
        preparemap();
    }
    if (r.usenpc) {
        r.usenpc = false;
        // With no hook installed the answer is -1, and the request is dropped like one for an NPC
        // that is not found.
        int n = scripthooks.npcinstance ? scripthooks.npcinstance(r.npcref) : -1;
        if (n >= 0) usenpc(2, n);
    }
    // Slots count from 1 here, which is also how loadrequest stores them, with 0 meaning none. The
    // load itself waits for step 12 of the frame; a number out of range is dropped.
    if (r.loadslot >= 1 && r.loadslot <= savefileslots) walk.loadrequest = r.loadslot;
    r.loadslot = -1;
}

// Requests the world steps leave because they need a screen of their own.
void carryoutworldrequests()
{
    WorldRequests& r = walk.req;
    if (r.harmflash != 0) {
        // Painted straight onto the visible page, so the flash shows before this frame's own
        // picture is drawn.
        rectangle(0, 0, 320, 200, r.harmflash, vispage);
        setvispage(vispage);
        r.harmflash = 0;
    }
    if (r.battle >= 0) {
        const int formation = r.battle;
        r.battle = -1;
        fightbattle(formation);
    }
    // Shops and inns are not built yet: the request is noted and dropped.
    if (r.shop >= 0) {
        debuglog("shop " + std::to_string(r.shop) + " not opened: shops are not built yet");
        r.shop = -1;
    }
    if (r.inn >= 0) {
        debuglog("inn not opened: inns are not built yet");
        r.inn = -1;
    }
}

void debugkeys()
{
    const bool box = textboxshowing();
    if (keyval(scancode::f1) > 1) {
        if (keyval(41) > 0) {
            // Snaps the leader back to a tile corner. Adding 20 before the second remainder keeps
            // it from going negative: 47 becomes 40, and -7 becomes -20 rather than 0.
            trailx[0] -= ((trailx[0] % 20) + 20) % 20;
            traily[0] -= ((traily[0] % 20) + 20) % 20;
            stepx[0] = 0;
            stepy[0] = 0;
        } else if (!box) {
            mapoverview();
        }
    }
    if (keyval(scancode::f2) > 1 && !box) quicksave();
    // One is added because a loadrequest of 0 means that no load is wanted.
    if (keyval(scancode::f3) > 1 && !box) walk.loadrequest = quicksaveslot + 1;
    if (keyval(scancode::f4) > 1) tagwatchon = !tagwatchon;
    if (keyval(scancode::f5) > 1) {
        if (gen[genword::cameramode] == 0) {
            // Steps through 0, 5, 10 and 15 and then back to 0. In another camera mode the key
            // first returns to mode 0 with the value 0.
            int e = gen[genword::cameraarg1] + 5;
            gen[genword::cameraarg1] = (e > 15 || e < 0) ? 0 : e;
        } else {
            gen[genword::cameramode] = 0;
            gen[genword::cameraarg1] = 0;
        }
    }
    // Ignored while mode 2 still has a positive second argument, so a movement under way is not
    // restarted each frame the keys are held.
    if (keyval(scancode::f6) > 0 && !(gen[genword::cameramode] == 2 && gen[genword::cameraarg2] > 0)) {
        // The index is the direction number, in the same order as traildir: 0 up, 1 right, 2 down,
        // 3 left. If several arrows are held, the last in this list wins.
        const int arrows[4] = {scancode::up, scancode::right, scancode::down, scancode::left};
        for (int d = 0; d < 4; ++d) {
            if (keyval(arrows[d]) > 0) {
                gen[genword::cameraarg1] = d;
                gen[genword::cameramode] = 2;
                gen[genword::cameraarg2] = 1;
                gen[genword::cameraarg3] = 5;
            }
        }
    }
    if (keyval(scancode::f7) > 1) {
        // The exclusive or flips this one option and leaves the others as they are; the text then
        // names the new state.
        int32_t opts = gen[genword::options] ^ (1 << optionbit::altlevelup);
        gen[genword::options] = opts;
        walk.mapnametext = (opts >> optionbit::altlevelup) & 1 ? "levelup bug enabled" : "levelup bug disabled";
        walk.mapnamecount = 15;
    }
    if (keyval(scancode::f8) > 1) debugwordeditor(gen.words.data(), gen.size(), 104, "gen");
    if (keyval(scancode::f9) > 1) debugwordeditor(gmap.data(), static_cast<int>(gmap.size()), 20, "gmap");
    if (keyval(scancode::f10) > 1) scriptwatchmode = (scriptwatchmode + 1) % 3;
    if (keyval(scancode::f11) > 1) walk.walkthrough = !walk.walkthrough;
    if (keyval(scancode::ctrl) > 0) {
        if (keyval(scancode::kpminus) > 1) {
            // The period stays between 10 and 160 whichever key is pressed.
            frameperiod = std::max(frameperiod - 1, 10);
            walk.debugmessage = numtext(frameperiod);
        }
        if (keyval(scancode::kpplus) > 1) {
            frameperiod = std::min(frameperiod + 1, 160);
            walk.debugmessage = numtext(frameperiod);
        }
        if (keyval(32) > 0) walk.debugmessage = callchaintext(-1);
    }
}

// A load asked for by F3 or a script: a slot that cannot be loaded leaves
// the game running as it was; otherwise the running game ends and the
// saved one takes its place.
void carryoutloadrequest()
{
    const int slot = walk.loadrequest - 1;
    // Cleared before the slot is read, so a slot that cannot be loaded gives one notice and not
    // one in every frame.
    walk.loadrequest = 0;
    SlotImage image;
    // Nothing of the running game has been touched up to here, which is what lets a failed load
    // simply return.
    if (!readloadableslot(slot, image)) {
        shownotice(slot == quicksaveslot ? "No quick save to load" : "No saved game to load");
        return;
    }
    resetgame();
    resetwalkstate();
    resetwalkabout();
    setmusicvolume(0);
    stopsong();
    fadeout(0, 0, 0);
    // Set after resetwalkabout, so that the reset cannot undo these values. The previous map of -1
    // matches no map number.
    walk.fadein = 1;
    walk.forcestepend = true;
    walk.previousmap = -1;
    startloadedgame(image, slot);
    preparemap();
    shownotice("Game loaded");
}

} // namespace

// Each call uses up one frame of the map name and of the notice, so extra calls in a frame shorten
// the time they are shown.
void drawworld(int page)
{
    if (gen[genword::fullscreenpic2] == 0 && gen[genword::fullscreenpic] == 0) {
        setmapdata(maptiles, mappass, 0, 0);
        setanimfrompatterns();
        animatetiles();
        const bool overlay = genbit(genword::suspend, suspendbit::overlay);
        // Normally layer 0 is drawn in two parts, 1 before and 2 after the heroes and NPCs, so the
        // second part covers them. With the overlay suspended there is a single pass beneath them.
        drawmap(camerax, cameray, 0, overlay ? 0 : 1, page, false);
        if (gmap[mapword::layers] & 1) drawmap(camerax, cameray, 1, 0, page, true);
        // Whoever is drawn later covers the other: the value 1 puts NPCs over heroes, any other
        // value heroes over NPCs.
        if (gmap[mapword::draworder] == 1) {
            drawheroes(page);
            drawnpcs(page);
        } else {
            drawnpcs(page);
            drawheroes(page);
        }
        if (!overlay) drawmap(camerax, cameray, 0, 2, page, true);
        if (gmap[mapword::layers] & 2) drawmap(camerax, cameray, 2, 0, page, true);
    } else {
        copypage(3, page);
    }
    if (walk.box.showing > 0) drawtextbox(page);
    // A count above the map's own limit is thrown away rather than shown. With a limit of 30, a
    // count of 15 shows the name for 15 frames; with a limit of 0 it does not show.
    if (walk.mapnamecount > 0 && walk.mapnamecount <= gmap[mapword::nameframes]) {
        walk.mapnamecount -= 1;
        edgeprint(walk.mapnametext, centretextx(walk.mapnametext, 160), 180, uilook[13], page);
    } else {
        walk.mapnamecount = 0;
    }
    if (walk.noticecount > 0) {
        walk.noticecount -= 1;
        edgeprint(walk.notice, centretextx(walk.notice, 160), 168, uilook[13], page);
    }
    if (!walk.debugmessage.empty()) edgeprint(walk.debugmessage, 0, 190, uilook[13], page);
    drawscriptstrings(page);
    if (tagwatchon) tagwatch();
    if (scriptwatchmode != 0) scriptwatch(scriptwatchmode);
}

// The caller must have prepared the map first. Returns with gameover or quittotitle set, and
// sessionloop decides what follows.
void walkabout()
{
    installworldscripthooks();
    menuhooks = {.backdrop = drawworld};
    loadtagtables();
    updateherotags();
    walk.fadein = 1;
    setmapdata(mappass, mappass, 0, 0);
    partystep();
    setkeys();

    for (;;) {
        beginframe();                                               // 1, 2
        walk.frametoggle ^= 1;
        readcontrols();
        // Started ahead of the interpreter, so the script can already run in this frame; requests
        // it leaves are then carried out right after.
        if (gmap[mapword::keypress] > 0 && onkeyscriptwanted()) startscript(gmap[mapword::keypress], "on-key");   // 3
        interpretscripts();                                         // 4
        carryoutscriptrequests();
        advanceplaytime();
        ticktimers(0);

        if (ctrl[control::menu] > 1 && playerfree() && !riding() && !leaderbetweentiles()) {   // 5
            mainmenu();
            // The menu may have changed what the party carries, so item tags are brought up to
            // date first and the NPCs that may depend on them after that.
            updateitemtags();
            refreshnpcvisibility();
        }
        if (playerfree() && vehiclestate[vehword::transition] == 0 && !leaderbetweentiles()) {                  // 6
            // Up and left are +20, down and right -20, one tile each. The chain of else branches
            // rules out diagonal steps and lets up win over down, left and right; the use key
            // counts only when no direction is held.
            if (ctrl[control::up] > 0) {
                stepy[0] = 20;
                traildir[0] = 0;
            } else if (ctrl[control::down] > 0) {
                stepy[0] = -20;
                traildir[0] = 2;
            } else if (ctrl[control::left] > 0) {
                stepx[0] = 20;
                traildir[0] = 3;
            } else if (ctrl[control::right] > 0) {
                stepx[0] = -20;
                traildir[0] = 1;
            } else if (ctrl[control::use] > 1 && !riding()) {
                usenpc(0);
            }
        }
        if (ctrl[control::use] > 1 && walk.box.showing == 1 &&                                // 7
            !genbit(genword::suspend, suspendbit::boxadvance))
            closetextbox();
        // Step 5 shuts out riders, so a true answer from vehicleframe is how the menu opens on a
        // vehicle.
        if (riding() && vehicleframe()) {                                                      // 8
            mainmenu();
            updateitemtags();
            refreshnpcvisibility();
        }
        textboxchoicekeys();                                                                   // 9
        // drawworld leaves the map data set to the tiles, so the pass map must be put back before
        // anyone moves.
        setmapdata(mappass, mappass, 0, 0);                                      // 10
        partystep();
        npcstep();
        carryoutworldrequests();
        if (!genbit(genword::options, optionbit::nodebugkeys)) debugkeys();                    // 11
        // Placed after both script requests and debug keys, so a load asked for by either happens
        // in the same frame.
        if (walk.loadrequest > 0) carryoutloadrequest();                                     // 12
        // A defeat earlier in this frame must not be followed by another fight, since fightbattle
        // would clear the flag.
        if (!gameover) {                                                                       // 13
            const int formation = encountercheck();
            if (formation >= 0) fightbattle(formation);
        }
        if (gameover) {                                                                        // 14
            walk.box.showing = 0;
            if (gen[genword::gameoverscript] < 1) {
                // Without a game-over script the screen fades to red and the loop ends below. A
                // script that starts cancels the game over and play goes on; one that fails to
                // start leaves the flag set.
                fadetocolor(255, 0, 0);
            } else if (startscript(gen[genword::gameoverscript], "death")) {
                gameover = false;
                walk.fadein = 2;
            }
        }
        drawworld(drawpage);                                                                   // 15
        if (gameover || quittotitle > 0) return;                                               // 16
        exchangepages();                                                                       // 17
        if ((walk.fadein != 1 || !gameover) && fadecountdownstep(walk.fadein)) {               // 18
            // Starting a session or loading a game has turned the music down to 0; it comes back
            // together with the picture.
            setmusicvolume(musicvolume);
            fadein();
            setkeys();
        }
        framewait();                                                                           // 19
    }
}
