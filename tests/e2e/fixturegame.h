// Builds a small game from a source directory under tests/fixtures/, with the
// demo's art (palette, tileset, walkabout sets) copied beside it, using vdkit.
#pragma once

#include "e2e/e2e_util.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace e2e {

inline void buildfixture(const std::string& name, const std::filesystem::path& work, const std::filesystem::path& rpg)
{
    namespace fs = std::filesystem;
    fs::path src = work / name;
    fs::copy(fs::path(VD_FIXTURES_DIR) / name, src, fs::copy_options::recursive);
    fs::create_directories(src / "art");
    for (const char* f : {"palette.txt", "tileset.png", "hero.png", "elder.png", "child.png", "battlefield.png",
                          "hero-battle.png", "bat.png", "slime.png", "sword.png", "slash.png", "sparkle.png",
                          "flame.png", "boom.png"})
        fs::copy_file(fs::path(VD_SOURCE_DIR) / "games/demo/art" / f, src / "art" / f);
    std::string cmd = std::string(VD_KIT) + " build " + src.string() + " -o " + rpg.string() + " > " +
                      (work / "kit.out").string() + " 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << readwhole((work / "kit.out").string());
}

} // namespace e2e
