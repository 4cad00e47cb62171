// Fatal errors and the crash report.
#include "util/errors.h"

#include "platform/fs.h"
#include "platform/platform.h"
#include "util/debuglog.h"

const char* const crashreportaddress = "crash-reports@veldante.example";

void (*fatalerrorscreen)(const std::string& message) = nullptr;
ProgramIdentity programidentity;

namespace {

bool showing = false;   // the fatal-error screen waits for its key

std::function<int()>& keysource()
{
    static std::function<int()> source;
    return source;
}
} // namespace

void setfatalerrorkeysource(std::function<int()> source) { keysource() = std::move(source); }
const std::function<int()>& fatalerrorkeysource() { return keysource(); }

bool fatalerrorshowing() { return showing; }

void fatalerror(const std::string& message)
{
    // Said at once on the terminal too: a run with no one at the window (or
    // one that ends while the screen waits) still tells what went wrong.
    platform::errorline(programidentity.name + ": fatal error: " + message);
    // Cleared only when the player chooses to go on: a run that ends while
    // the screen waits (the frame limit, the close button, a signal) has failed.
    showing = true;
    if (fatalerrorscreen) fatalerrorscreen(message);
    else debuglog("fatal error:" + message);
    showing = false;
}

void crashreport()
{
    platform::consoleline(std::string("Please report this exact error message to ") + crashreportaddress);
    platform::consoleline("Be sure to describe in detail what you were doing when it happened");
    platform::consoleline("");
    platform::consoleline(programidentity.version);
    long kb = platform::freememorykb();
    platform::consoleline("Memory Info: " + (kb < 0 ? std::string("unknown") : std::to_string(kb) + " KB free"));
    platform::consoleline("Executable: " + platform::exepath());
}
