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

namespace fs = std::filesystem;

namespace {
// The debug log goes to the current directory (which holds libFuzzer's
// relative corpus paths, so it is not changed): each run's lines are cut off
// again so the log keeps the size it had at the start.
void restoredebuglog()
{
    static const bool existed = fs::exists("g_debug.txt");
    static const std::uintmax_t size = existed ? fs::file_size("g_debug.txt") : 0;
    std::error_code ec;
    if (!existed) fs::remove("g_debug.txt", ec);
    else fs::resize_file("g_debug.txt", size, ec);
}
const fs::path& root()
{
    static const fs::path r = [] {
        std::string t = (fs::temp_directory_path() / "vdfuzzarch.XXXXXX").string();
        if (!::mkdtemp(t.data())) std::abort();
        return fs::path(t);
    }();
    // Removed with everything in it when the run ends.
    static const struct Cleanup {
        ~Cleanup() { std::error_code ec; fs::remove_all(r, ec); }
    } cleanup;
    return r;
}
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
