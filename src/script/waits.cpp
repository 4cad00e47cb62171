// Entering and testing waits. Only the top instance's wait is tested, at the
// start of each interpreter step.
#include "script/scriptcore.h"

#include "gfx/input.h"
#include "gfx/text.h"
#include "state/gamestate.h"

// Hooks may be left unset: each is tested before its call, and the code here falls back on its own
// data.
ScriptWorldHooks scripthooks;

namespace {
bool heromoving(int i) { return stepx[static_cast<size_t>(i)] != 0 || stepy[static_cast<size_t>(i)] != 0; }

bool cameramoving()
{
    if (scripthooks.cameramoving) return scripthooks.cameramoving();
    int mode = gen.get(genword::cameramode);
    return mode == 2 || mode == 3;
}

// Key wait (kind 9) with any key: the scan code of the last newly pressed
// key found, controls first.
bool anynewpress()
{
    // Neither loop stops at a find, so a key overwrites a control: with control 2 and key 30 both
    // new, resultregister ends as 30. With no new press it keeps its old value.
    bool found = false;
    for (int c = 0; c <= 5; ++c)
        if (ctrl[static_cast<size_t>(c)] > 1) {
            found = true;
            resultregister = ctrlmap[static_cast<size_t>(c)];
        }
    for (int k = 1; k <= 127; ++k)
        if (keyval(k) > 1) {
            found = true;
            resultregister = k;
        }
    return found;
}
}

// A negative ref names an instance directly, -3 being index 2, and that instance must have an id
// above 0. Any other ref is matched one up: 4 finds the first instance with id 5. Without a hook,
// -1 means none was found.
int npcinstanceof(int ref)
{
    if (scripthooks.npcinstance) return scripthooks.npcinstance(ref);
    if (ref < 0) {
        int i = -ref - 1;
        return (i < npcinstances && npcs[static_cast<size_t>(i)].id > 0) ? i : -1;
    }
    for (int i = 0; i < npcinstances; ++i)
        if (npcs[static_cast<size_t>(i)].id == ref + 1) return i;
    return -1;
}

void enterwait(ScriptInstance& s)
{
    // The argument is copied into the instance because testwait reads it again on later steps;
    // value is left alone, as it tells testwait which command is waiting.
    s.waitarg = commandargs[0];
    s.state = scriptstate::wait;
}

bool testwait(ScriptInstance& s)
{
    switch (s.value) {
    case cmd::wait:
        // The count drops before the test, so 3 ends on the third test and 0 or 1 on the first.
        s.waitarg = wrapsub(s.waitarg, 1);
        return s.waitarg < 1;
    case cmd::waitforall:
        for (int i = 0; i < 4; ++i)
            if (heromoving(i)) return false;
        // Without the suspend bit NPCs may keep walking, so their steps are not waited for.
        if (genbit(genword::suspend, suspendbit::npcs))
            for (int i = 0; i < npcinstances; ++i)
                if (npcs[static_cast<size_t>(i)].stepx != 0 || npcs[static_cast<size_t>(i)].stepy != 0) return false;
        return !cameramoving();
    case cmd::waitforhero:
        // Ending the wait here also keeps a bad number from indexing the step arrays.
        if (s.waitarg < 0 || s.waitarg > 3) {
            reportscripterror("waiting for nonexistant hero" + numtext(s.waitarg));
            return true;
        }
        return !heromoving(s.waitarg);
    case cmd::waitfornpc: {
        // Looked up afresh on each test, so an NPC that is no longer found ends the wait.
        int i = npcinstanceof(s.waitarg);
        if (i < 0) return true;
        return npcs[static_cast<size_t>(i)].stepx == 0 && npcs[static_cast<size_t>(i)].stepy == 0;
    }
    case cmd::waitforkey:
        if (s.waitarg >= 0 && s.waitarg <= 5) return ctrl[static_cast<size_t>(s.waitarg)] > 1;
        return anynewpress();
    case cmd::waitforscancode:
        return s.waitarg >= 1 && s.waitarg <= 127 && keyval(s.waitarg) > 1;
    case cmd::waitforcamera:
        return !cameramoving();
    case cmd::waitfortextbox:
        return !(scripthooks.textboxshowing && scripthooks.textboxshowing()) ||
               genbit(genword::suspend, suspendbit::boxadvance);
    case cmd::usedoor: case cmd::fightformation: case cmd::usenpc: case cmd::teleporttomap:
        return true;
    // A load request: the load stops every script; one that could not be
    // carried out lets the script go on.
    case cmd::loadfromslot: case cmd::loadmenu:
        return true;
    case cmd::gameover:
        return false;
    default:
        reportscripterror("illegal wait substate" + numtext(s.value));
        return true;
    }
}

bool onkeyscriptwanted()
{
    // A key wait on top takes the key itself, so no key script is wanted meanwhile.
    if (topscript >= 0) {
        const ScriptInstance& s = scriptinsts[static_cast<size_t>(topscript)];
        if (s.state == scriptstate::wait && s.value == cmd::waitforkey) return false;
    }
    for (int c = 0; c <= 6; ++c)
        if (ctrl[static_cast<size_t>(c)] > 0) return true;
    for (int k = 1; k <= 127; ++k)
        if (keyval(k) > 0) return true;
    return false;
}
