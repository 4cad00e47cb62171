// A small game made in a few lines, for tests: an archinym, general data, an
// optional browse.txt title and any further lumps, written as a ".rpg"
// archive or as an unpacked game folder.
//
//   GameFixture g;                     // archinym "test", version-6 general data
//   g.setgen(genword::startgold, 100);
//   g.addgamelump("dt1", wordrecordfile({{1, 2, 3}}, 160));   // test.dt1
//   g.writerpg(dir / "test.rpg");
#pragma once

#include "lumpset.h"
#include "recordwriter.h"

#include <filesystem>
#include <string>
#include <vector>

struct GameFixture {
    std::string archinym = "test";         // archinym.lmp holds it (empty: no archinym.lmp)
    std::string title;                     // browse.txt record 0 (no browse.txt when both are empty)
    std::string about;                     // browse.txt record 1
    std::vector<int32_t> gen = defaultgeneraldata();
    bool withgen = true;                   // false: no ".gen" lump at all
    LumpSet extra;                         // further lumps by full name; they win over the above

    // Sets a general-data word, growing the array with 0 words when needed.
    void setgen(int word, int32_t value);
    void addlump(const std::string& name, Bytes data);
    void addgamelump(const std::string& ext, Bytes data);   // archinym + "." + ext

    LumpSet lumps() const;
    Bytes rpgbytes() const;
    void writerpg(const std::filesystem::path& path) const;
    // An unpacked game folder: every lump as a lower-case file in dir
    // (created when missing).
    void writefolder(const std::filesystem::path& dir) const;
};

// A private temporary directory, removed with everything in it at the end of
// its scope. With enter = true the current directory moves into it for the
// scope (so the debug log "g_debug.txt" lands there) and is restored after.
struct TempDir {
    std::filesystem::path path;
    explicit TempDir(bool enter = false);
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir();
    std::filesystem::path operator/(const std::string& name) const { return path / name; }
private:
    std::filesystem::path previous_;
};

// Whole-file helpers for fixtures and checks.
Bytes readfilebytes(const std::filesystem::path& path);
void writefilebytes(const std::filesystem::path& path, const Bytes& data);
