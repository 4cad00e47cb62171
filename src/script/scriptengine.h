// The script engine as start-up, the exit, the main loop and the world see it.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>

// ---------------------------------------------------------------- life cycle
// Releases the interpreter's stacks and sets them up again (start-up, new game).
void setupscriptstacks();
// Releases the stacks (exit clean-up).
void releasescriptstacks();
// Empties the cache of loaded scripts.
void resetscriptcache();
// Stops every running script, then evicts every cached one (end of a game).
void clearscriptengine();

// ---------------------------------------------------------------- starting
// Event triggers: starts script `id` (a trigger id: 16384 and up go through
// lookup1.bin; "timer" ids are plain) on top of the running ones, suspending
// the one on top, and stores args as its arguments 0, 1, ... The trigger name
// is used in messages. Returns true when a script was started.
//   new game      startscript(gen[41], "newgame")
//   loaded game   startscript(gen[57], "loadgame", {slot or -1})
//   death         startscript(gen[42], "death")
//   map autorun   startscript(gmap[mapword::autorun], "map", {gmap[mapword::autorunarg]})
//   after battle  startscript(gmap[mapword::afterbattle], "afterbattle", {outcome})
//   random battle startscript(gmap[mapword::insteadofbattle], "rand-battle", {formation, set})
//   each step     startscript(gmap[mapword::eachstep], "eachstep", {x, y, dir})
//   key press     once per tick: if (onkeyscriptwanted()) startscript(gmap[mapword::keypress], "on-key")
//   NPC use/touch startscript(def script, "NPC", {def argument, -(instance + 1)})
//   text box      startscript(-after, "textbox") / startscript(-instead, "instead")
//   vehicle, dismount, inn: startscript(field, "vehicle" / "dismount" / "inn")
//   timer         startscript(timer.trigger, "timer", {timer index})
bool startscript(int id, const char* trigger, std::initializer_list<int> args = {});
// The full form: n is always topscript + 1. Returns 0 failed, 1 started,
// 2 nothing to start. triggerkind 0: plain id; > 0: lookup table kind.
int startscript(int id, int n, bool suspendcaller, const std::string& label, int triggerkind);
// Stores an argument into the top instance's local i (ignored past its argcount).
void storeargument(int i, int32_t value);
// True when the map's key-press script may start this tick: a control or key
// is held and the top script does not wait for a key.
bool onkeyscriptwanted();

// ---------------------------------------------------------------- running
// The main loop's interpreter step: runs until the top script waits or ends.
void interpretscripts();
void interpreterstep();
void stopallscripts();
int32_t readscriptvar(int32_t v);
void writescriptvar(int32_t v, int32_t value);

// The evaluation stack (the battle borrows it as its animation queue).
void makeevalstack();
void push32(int32_t v);
int32_t pop32();
void push16(int32_t v);
int32_t pop16();
int evalstackbytes();

// ---------------------------------------------------------------- names
int resolvetrigger(int id, int triggerkind);
std::string scriptdisplayname(int id, int triggerkind = 0);

// ---------------------------------------------------------------- requests
// Commands that need the main loop leave a request here and (where the
// command says so) wait one tick. After interpretscripts() the main loop
// carries them out in this order: text box, door, battle, teleport, NPC use;
// the load request at its next pass. It clears each one it carries out.
struct ScriptRequests {
    int textbox = -1;        // show text box n
    int door = -1;           // use door n
    int battle = -1;         // fight formation n; write the outcome to resultregister
    bool teleport = false;
    int teleportmap = 0, teleportx = 0, teleporty = 0;
    bool usenpc = false;
    int npcref = 0;          // NPC reference as scripts give it (-300..35)
    int loadslot = -1;       // load the saved game from slot n (1..32)
};
extern ScriptRequests scriptrequests;
extern int32_t resultregister;

// What the engine asks of the world. Each hook has a neutral default (no text
// box, nothing moving, nothing to refresh) until the world sets it.
struct ScriptWorldHooks {
    std::function<bool()> textboxshowing;
    std::function<void()> refreshnpcvisibility;
    // Instance index (0..299) for an NPC reference, -1 when none.
    std::function<int(int)> npcinstance;
    // Camera panning or moving to a target.
    std::function<bool()> cameramoving;
    // The one-line value display at the bottom of the view (empty clears it).
    std::function<void(const std::string&)> showvalue;
};
extern ScriptWorldHooks scripthooks;

// ---------------------------------------------------------------- debugging
// Shows the "Script Error!" box and waits for a key; returns the key.
int reportscripterror(const std::string& message);
// Tests (and headless runs) may take the messages instead of the box. The
// hook returns the key that would have dismissed it.
void setscripterrorhook(std::function<int(const std::string&)> hook);
// The script watch display (F10 cycles scriptwatchmode 0, 1, 2); drawn at the
// start of every interpreter step and by the walkabout view while not 0.
extern int scriptwatchmode;
void scriptwatch(int mode);
// Pending nodes of the running scripts (Ctrl+D shows callchaintext(-1)).
std::string callchaintext(int depthmode);
// The tag watch (F4 toggles tagwatchon): draws it and handles its keys.
extern bool tagwatchon;
void tagwatch();
