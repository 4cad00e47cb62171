// A fresh directory for one test, removed afterwards.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

struct ScratchDir {
    std::filesystem::path path;
    ScratchDir()
    {
        // mkdtemp overwrites the six X characters with a unique suffix, so t must be a writable
        // string and path is taken from the result. On failure it returns null and path stays
        // empty.
        std::string t = (std::filesystem::temp_directory_path() / "vdtest-XXXXXX").string();
        if (char* p = ::mkdtemp(t.data())) path = p;
    }
    ~ScratchDir()
    {
        std::error_code ec;
        // A test may have taken away the owner's rights to this directory, which would stop
        // remove_all from deleting its entries. Passing ec keeps filesystem errors from being
        // thrown out of the destructor.
        std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path, ec);
    }
    std::string str() const { return path.string(); }
    std::string operator/(const std::string& name) const { return (path / name).string(); }
    void write(const std::string& name, const std::string& bytes) const
    {
        std::ofstream(path / name, std::ios::binary) << bytes;
    }
    void mkdir(const std::string& name) const { std::filesystem::create_directories(path / name); }
};

inline std::string readwhole(const std::string& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
