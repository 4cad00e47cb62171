// Music and sound-effect commands: the song, its volume on the 0..255 scale
// scripts use, and the effects by number (up to general data word 77).
#include "script/cmdargs.h"

#include "audio/audio.h"
#include "audio/musicformat.h"
#include "gfx/text.h"

#include <algorithm>

namespace {

// Effect numbers 0 .. general data word 77.
bool effect(int32_t id, int32_t n)
{
    if (n >= 0 && n <= gen.get(77)) return true;
    commandrefused(id, "no sound effect" + numtext(n));
    return false;
}

// Nothing ever counts the game's effects for 236 and 237, so the count is 0:
// 236 finds no effect to ask about and 237 answers 0.
constexpr int32_t countedeffects = 0;

bool soundcommands(int32_t id)
{
    const int32_t a = cmdarg(0);
    switch (id) {
    case cmd::playsong:
        // A song with no file leaves the music as it was.
        if (a < 0 || findsongfile(a).empty()) commandrefused(id, "no song" + numtext(a));
        else playsong(a);
        return true;
    case cmd::stopsong: stopsong(); return true;
    case cmd::currentsong: resultregister = currentsong(); return true;
    case cmd::playsound:
        if (!effect(id, a)) return true;
        if (cmdarg(2, 0) != 0) stopsfx(a);
        playsfx(a, cmdarg(1, 0) != 0);
        resultregister = -1;
        return true;
    case cmd::freesound: if (effect(id, a)) { freesfx(a); resultregister = -1; } return true;
    case cmd::stopsound: if (effect(id, a)) { stopsfx(a); resultregister = -1; } return true;
    case cmd::getmusicvolume: resultregister = getmusicvolume() * 17; return true;
    case cmd::setmusicvolume: setmusicvolume(std::clamp(a, 0, 255) / 16); return true;
    case cmd::soundisplaying:
        if (a >= 1 && a <= countedeffects) resultregister = sfxplaying(a - 1) ? 1 : 0;
        return true;
    case cmd::soundcount: resultregister = countedeffects; return true;
    default: return false;
    }
}

CommandGroup reg(26, soundcommands);
}
