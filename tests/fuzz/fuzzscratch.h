// Scratch space for fuzz targets that work on files.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace fuzzscratch {

// The debug log goes to the current directory (which holds libFuzzer's
// relative corpus paths, so it is not changed): each run's lines are cut off
// again so the log keeps the size it had at the start.
inline void restoredebuglog()
{
    namespace fs = std::filesystem;
    static const bool existed = fs::exists("g_debug.txt");
    static const std::uintmax_t size = existed ? fs::file_size("g_debug.txt") : 0;
    std::error_code ec;
    if (!existed) fs::remove("g_debug.txt", ec);
    else fs::resize_file("g_debug.txt", size, ec);
}

// A private temporary directory made on first use and removed with
// everything in it when the run ends.
struct Dir {
    std::filesystem::path path;
    explicit Dir(const char* prefix)
    {
        std::string t = (std::filesystem::temp_directory_path() / (std::string(prefix) + ".XXXXXX")).string();
        if (!::mkdtemp(t.data())) std::abort();
        path = t;
    }
    Dir(const Dir&) = delete;
    Dir& operator=(const Dir&) = delete;
    ~Dir()
    {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

} // namespace fuzzscratch
