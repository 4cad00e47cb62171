// Linked into every fuzz target: the player runs headless (fades, waits and
// frame pacing do not sleep), the fatal-error screen and the script error
// box go on at once (as if a key other than Escape were pressed), so that no
// input waits for a player, and the debug log goes to the bounded sink in
// memory. Set up in libFuzzer's initialisation hook (the replay driver calls
// it too), after every global of the engine exists.
#include "platform/platform.h"
#include "script/scriptengine.h"
#include "util/debuglog.h"
#include "util/errors.h"

#include "fuzz/fuzzscratch.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    platform::setheadless(true);
    setfatalerrorkeysource([] { return 57; });
    setscripterrorhook([](const std::string&) { return 57; });
    setdebuglogsink(fuzzscratch::keeplogline);
    return 0;
}
