// Small helpers for the map tests: lumps written byte by byte in a
// temporary directory, so the loaders are checked against known layouts.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>
#include <unistd.h>

#include "unit/tempdir.h"

namespace maptest {

// One directory for the whole test process, removed when it ends (whether
// its tests passed or not).
inline std::filesystem::path tempdir()
{
    static ScratchDir d;
    return d.path;
}

inline std::string writefile(const std::string& name, const std::vector<uint8_t>& bytes)
{
    std::string path = (tempdir() / name).string();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f) {
        if (!bytes.empty())
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    return path;
}

inline void putword(std::vector<uint8_t>& b, int v)
{
    b.push_back(static_cast<uint8_t>(v & 255));
    b.push_back(static_cast<uint8_t>((v >> 8) & 255));
}

// The 7-byte header: mark, segment 9999h, offset 0, length.
inline std::vector<uint8_t> header(int length)
{
    std::vector<uint8_t> b{0xFD, 0x99, 0x99, 0, 0};
    putword(b, length);
    return b;
}

// A map lump: header, W, H, then the given cell bytes.
inline std::vector<uint8_t> gridlump(int w, int h, const std::vector<uint8_t>& cells)
{
    std::vector<uint8_t> b = header(static_cast<int>(cells.size()) + 4);
    putword(b, w);
    putword(b, h);
    b.insert(b.end(), cells.begin(), cells.end());
    return b;
}

inline std::vector<uint8_t> words(std::initializer_list<int> ws)
{
    std::vector<uint8_t> b;
    for (int w : ws) putword(b, w);
    return b;
}

}  // namespace maptest
