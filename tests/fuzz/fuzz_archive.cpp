// Archive extraction from arbitrary bytes: whatever the archive holds, files
// appear only inside the destination directory and the archive stays as it was.
#include "data/archive.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/fuzzmemdir.h"
#include "fuzz/fuzzscratch.h"

namespace fs = std::filesystem;

namespace {
const fs::path& root()
{
    static const fuzzscratch::Dir dir("vdfuzzarch");
    return dir.path;
}
using fuzzscratch::restoredebuglog;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fs::path& r = root();
    restoredebuglog();
    const fs::path archive = r / "in.rpg";
    const fs::path dest = r / "out";
    fs::remove_all(dest);
    fs::create_directory(dest);
    {
        std::ofstream out(archive, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    // The first byte picks the mask: every lump, a wildcard or a single lump.
    static const char* masks[] = {"", "*.gen", "browse.txt", "a?c*"};
    const std::string mask = masks[size ? data[0] % 4 : 0];
    extractlumps(archive.string(), mask, dest.string());

    for (const auto& e : fs::directory_iterator(r)) {
        const std::string n = e.path().filename().string();
        if (n != "in.rpg" && n != "out") {
            std::fprintf(stderr, "file written outside the destination: %s\n", n.c_str());
            std::abort();
        }
    }
    for (const auto& e : fs::directory_iterator(dest))
        if (!e.is_regular_file() || e.is_symlink()) std::abort();
    std::ifstream in(archive, std::ios::binary);
    std::vector<uint8_t> back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (back.size() != size || (size && std::memcmp(back.data(), data, size) != 0)) std::abort();
    restoredebuglog();
    return 0;
}
