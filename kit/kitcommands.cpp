/*
 * Maps command names to functions and help text; KitCommand constructors fill the table during
 * static initialisation, before runkitcommand looks names up.
 */
#include "kitcommands.h"

#include <cstdio>
#include <map>

namespace {
struct Entry {
    std::string usage, summary;
    KitCommand::Fn fn;
};
std::map<std::string, Entry>& registry()
{
    // A function-local static is built on first use, so registration works whichever source file
    // initialises first.
    static std::map<std::string, Entry> r;
    return r;
}
}

KitCommand::KitCommand(const char* name, const char* usage, const char* summary, Fn fn)
{
    // Registering a name twice keeps the later entry.
    registry()[name] = Entry{usage, summary, fn};
}

void printkitusage()
{
    std::printf("vdkit: the Veldante authoring kit\n\nusage:\n");
    for (const auto& [name, e] : registry())
        std::printf("  vdkit %-40s %s\n", e.usage.c_str(), e.summary.c_str());
}

int runkitcommand(const std::string& name, const std::vector<std::string>& args)
{
    auto it = registry().find(name);
    if (it == registry().end()) {
        std::fprintf(stderr, "vdkit: unknown command \"%s\"\n\n", name.c_str());
        printkitusage();
        return 2;
    }
    return it->second.fn(args);
}
