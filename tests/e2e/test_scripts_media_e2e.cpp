// Script commands seen from outside, in a small kit-built game
// (tests/fixtures/media/scripts/media.qs): the new-game script turns palette
// entry 200 red, shows a string naming the hero in that colour from its third
// frame and starts song 0; it also draws three random numbers, which --seed
// decides.
#include "e2e/e2e_util.h"
#include "e2e/fixturegame.h"
#include "gamefixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

namespace fs = std::filesystem;

namespace {

// An 8-bit BMP as the player writes it: the palette and the page, top row first.
struct Shot {
    std::vector<std::array<uint8_t, 3>> palette;   // r, g, b
    std::vector<uint8_t> pixels;                   // 320 x 200
    uint32_t checksum() const
    {
        uint32_t h = 2166136261u;
        for (uint8_t p : pixels) h = (h ^ p) * 16777619u;
        return h;
    }
};

Shot readshot(const std::string& bytes)
{
    Shot s;
    auto u32 = [&](size_t at) {
        return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8 |
                                     static_cast<uint8_t>(bytes[at + 2]) << 16 | static_cast<uint8_t>(bytes[at + 3]) << 24);
    };
    if (bytes.size() < 54 + 1024 + 64000) return s;
    const size_t data = u32(10), table = 14 + u32(14);
    for (int i = 0; i < 256; ++i) {
        const size_t at = table + 4 * static_cast<size_t>(i);   // blue, green, red, 0
        s.palette.push_back({static_cast<uint8_t>(bytes[at + 2]), static_cast<uint8_t>(bytes[at + 1]), static_cast<uint8_t>(bytes[at])});
    }
    s.pixels.resize(64000);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            s.pixels[static_cast<size_t>(y * 320 + x)] = static_cast<uint8_t>(bytes[data + static_cast<size_t>((199 - y) * 320 + x)]);
    return s;
}

struct Media : ::testing::Test {
    TempDir dir;
    std::string cwd = dir.path.string();
    std::string temp = (dir.path / "tmp").string();
    fs::path rpg = dir.path / "media.rpg";

    void SetUp() override
    {
        fs::create_directories(temp);
        e2e::buildfixture("media", dir.path, rpg);
        std::ofstream(dir.path / "in.log") << "veldante input log 1\n";
    }
    nlohmann::json run(int frames, const std::string& seed, std::vector<std::string> extra = {})
    {
        std::vector<std::string> args{"--headless", "--seed", seed, "--replay", "in.log", "--frames",
                                      std::to_string(frames), "--dump-state", "s.json"};
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back(rpg.string());
        auto r = e2e::runplayer(args, cwd, temp);
        EXPECT_EQ(r.code, 0) << r.err;
        return nlohmann::json::parse(e2e::readwhole((dir.path / "s.json").string()));
    }
    Shot shot(const std::string& name) { return readshot(e2e::readwhole((dir.path / name).string())); }
};

TEST_F(Media, PaletteStringAndSongFromAScript)
{
    auto j = run(6, "7", {"--shot", "1:early.bmp", "--shot", "5:late.bmp"});
    Shot early = shot("early.bmp"), late = shot("late.bmp");
    ASSERT_EQ(late.pixels.size(), 64000u);
    ASSERT_EQ(early.pixels.size(), 64000u);

    // Entry 200 is red in the picture's palette from the start.
    EXPECT_EQ(early.palette[200], (std::array<uint8_t, 3>{255, 0, 0}));

    // The string is not shown yet in frame 1; by frame 5 its letters, 8 of
    // 8 pixels, stand at (100, 50) in colour 200, and nothing else changed.
    auto count = [](const Shot& s, uint8_t colour) {
        int n = 0;
        for (int y = 50; y < 58; ++y)
            for (int x = 100; x < 164; ++x) n += s.pixels[static_cast<size_t>(y * 320 + x)] == colour;
        return n;
    };
    EXPECT_EQ(count(early, 200), 0);
    EXPECT_GT(count(late, 200), 40);
    EXPECT_NE(early.checksum(), late.checksum());
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            if (y >= 50 && y < 58 && x >= 100 && x < 164) continue;
            ASSERT_EQ(early.pixels[static_cast<size_t>(y * 320 + x)], late.pixels[static_cast<size_t>(y * 320 + x)]) << x << "," << y;
        }

    // Song 0 plays: the script saw it as the current song, and the mixer
    // loaded the converted song and started it looping.
    EXPECT_EQ(j["globals"][10], 0);
    bool loaded = false, played = false;
    for (const auto& c : j["audio"]["mixer"]) {
        std::string s = c;
        if (s.rfind("loadmusic ", 0) == 0 && s.find(".bmd") != std::string::npos) loaded = true;
        if (s == "playmusic -1") played = loaded;
    }
    EXPECT_TRUE(played) << j["audio"]["mixer"].dump();

    // The same seed gives the same picture.
    run(6, "7", {"--shot", "5:again.bmp"});
    EXPECT_EQ(shot("again.bmp").checksum(), late.checksum());
}

TEST_F(Media, TheSeedDecidesTheScriptsRandomNumbers)
{
    auto draws = [](const nlohmann::json& j) {
        return std::vector<int>{j["globals"][7], j["globals"][8], j["globals"][9]};
    };
    auto a = draws(run(1, "7")), b = draws(run(1, "7")), c = draws(run(1, "8"));
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_NE(a[0], a[1]);
}

} // namespace
