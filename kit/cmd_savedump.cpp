// vdkit save-dump FILE.sav: every used slot of a save file as JSON.
#include "gamefixture.h"
#include "kitcommands.h"
#include "savedgame.h"

#include <filesystem>
#include <iostream>

namespace {

int runsavedump(const std::vector<std::string>& args)
{
    if (args.size() != 1) {
        std::cerr << "usage: vdkit save-dump FILE.sav\n";
        return 2;
    }
    // The error_code overload does not throw, so a missing path or a failed status query gives the
    // same message as a directory, and status 1.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(args[0], ec)) {
        std::cerr << "vdkit: cannot read " << args[0] << "\n";
        return 1;
    }
    // dump(1) puts each JSON element on its own line, indented one space a level.
    std::cout << kitsavefilejson(readfilebytes(args[0])).dump(1) << "\n";
    return 0;
}

KitCommand reg("save-dump", "save-dump FILE.sav", "print each used slot of a save file as JSON", runsavedump);

} // namespace
