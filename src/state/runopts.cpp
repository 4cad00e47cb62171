/*
 * Counts frames, ends the run at the frame limit or on a stop signal, and remembers whether
 * something failed on the way.
 */
#include "state/runopts.h"

#include "platform/platform.h"
#include "state/exit.h"

RunOptions runopts;

namespace {
long frames = 0;
bool failed = false;
std::vector<std::function<void(long)>>& observers()
{
    // Built on first use, so static initialisers in other files can register observers in any
    // order.
    static std::vector<std::function<void(long)>> o;
    return o;
}
}

long framecount() { return frames; }

void addframeobserver(std::function<void(long)> observer) { observers().push_back(std::move(observer)); }

void endframe()
{
    long ended = frames++;
    for (auto& o : observers()) o(ended);
    // The observers have run by now; an exit already under way must not start another.
    if (exitinprogress()) return;
    if (int sig = platform::stopsignal(); sig != 0) exitprogram(false, stopexitcode(sig));
    if (runopts.frames >= 0 && frames >= runopts.frames) exitprogram(false, 0);
}

int stopexitcode(int signal) { return 128 + signal; }

void resetframecount() { frames = 0; }

void reportrunfailure(const std::string& line)
{
    platform::errorline("veldante: " + line);
    failed = true;
}

bool runfailed() { return failed; }
void resetrunfailures() { failed = false; }
