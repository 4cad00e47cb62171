#include "core/processreset.h"

#include "audio/audio.h"
#include "audio/audiostate.h"
#include "gfx/replay.h"
#include "script/scriptengine.h"
#include "state/exit.h"
#include "state/gamestate.h"
#include "state/runopts.h"
#include "world/walkabout.h"

void resetprocess()
{
    resetexitstate();
    exitstate = ExitState{};
    stopinputlog();
    runopts = RunOptions{};
    resetframecount();
    resetrunfailures();
    closeaudio();
    // A device that failed to open is never tried again within a run; a
    // fresh run tries again.
    if (music.device == AudioDevice::failed) music.device = AudioDevice::notyet;
    allocatestate();
    resetwalkabout();
    clearscriptengine();
    scriptrequests = ScriptRequests{};
    resultregister = 0;
}
