// Loads arbitrary bytes as compiled scripts 1 and 2 and runs them for a
// bounded number of nodes and ticks.
#include "script/scriptcore.h"
#include "state/gamestate.h"
#include "state/session.h"

#include "fuzz/fuzzscratch.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const fuzzscratch::Dir scratch("vdfuzzscript");
    static const std::filesystem::path dir = [] {
        const std::filesystem::path& d = scratch.path;
        allocatestate();
        setscripterrorhook([](const std::string&) { return 0; });
        return d;
    }();
    session.workingdir = dir.string();
    for (const char* name : {"1.qdz", "2.qdz"}) {
        std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    clearscriptengine();
    setupscriptstacks();
    scriptnodebudget = 20000;
    if (startscript(1, "fuzz", {1, 2, 3})) {
        for (int tick = 0; tick < 8 && topscript >= 0; ++tick) interpreterstep();
    }
    scriptnodebudget = -1;
    clearscriptengine();
    return 0;
}
