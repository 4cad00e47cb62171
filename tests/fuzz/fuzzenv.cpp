// Linked into every fuzz target: the fatal-error screen goes on at once (as if
// a key other than Escape were pressed), so that no input waits for a player.
#include "script/scriptengine.h"
#include "util/errors.h"

namespace {
const bool installed = [] {
    setfatalerrorkeysource([] { return 57; });
    setscripterrorhook([](const std::string&) { return 57; });
    return true;
}();
}
