// The music and sound-effect build step (reads DIR/audio.json; none is fine).
#pragma once

#include "buildsteps.h"

void buildaudio(BuildContext& ctx);
