// `vdkit list GAME.rpg` and `vdkit unpack GAME.rpg DIR`. Unpacking goes
// through the player's own extraction, so it refuses exactly what the player
// refuses.
#include "archivewriter.h"
#include "kitcommands.h"

#include "data/archive.h"

#include <cstdio>
#include <filesystem>

namespace {

// Prints whatever entries the index reader returned before reporting a problem, so a damaged
// archive still shows its readable part. The exit status is 2 for wrong usage, 1 for a problem and
// 0 otherwise.
int runlist(const std::vector<std::string>& args)
{
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: vdkit list GAME.rpg\n");
        return 2;
    }
    std::string problem;
    const auto index = readarchiveindex(args[0], &problem);
    uint64_t total = 0;
    for (const auto& l : index) {
        std::printf("%10u  %s\n", l.size, l.name.c_str());
        total += l.size;
    }
    std::printf("%zu lumps, %llu bytes\n", index.size(), static_cast<unsigned long long>(total));
    if (!problem.empty()) {
        std::fprintf(stderr, "vdkit: error: %s: %s\n", args[0].c_str(), problem.c_str());
        return 1;
    }
    return 0;
}

int rununpack(const std::vector<std::string>& args)
{
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: vdkit unpack GAME.rpg DIR\n");
        return 2;
    }
    std::string problem;
    // The index itself is dropped; this call is made for the problem text, which is reported after
    // unpacking so that the earlier lumps still reach the directory.
    readarchiveindex(args[0], &problem);
    std::error_code ec;
    std::filesystem::create_directories(args[1], ec);
    // Tests the result rather than ec, so a directory that already exists is accepted and a plain
    // file of that name is refused.
    if (!std::filesystem::is_directory(args[1], ec)) {
        std::fprintf(stderr, "vdkit: error: cannot create %s\n", args[1].c_str());
        return 1;
    }
    unpackarchive(args[0], args[1]);
    if (!problem.empty()) {
        std::fprintf(stderr, "vdkit: error: %s: %s (lumps before it were unpacked)\n", args[0].c_str(), problem.c_str());
        return 1;
    }
    return 0;
}

// These objects exist for their constructors, which enter both commands in the table that
// runkitcommand searches.
KitCommand r1("list", "list GAME.rpg", "names and sizes of the lumps of an archive", runlist);
KitCommand r2("unpack", "unpack GAME.rpg DIR", "unpack an archive into a directory", rununpack);

} // namespace
