// The real player started without a game: the file browser on the current
// directory, choosing the demo game there, leaving it back to the browser,
// and Escape in the browser ending the program.
#include "e2e/e2e_util.h"
#include "gamefixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

namespace fs = std::filesystem;

namespace {

struct Browser : ::testing::Test {
    TempDir dir;
    std::string cwd = (dir.path / "games").string();
    std::string temp = (dir.path / "tmp").string();
    fs::path working = dir.path / "tmp" / ("veldante-" + std::to_string(::getuid())) / "playing.tmp";

    void SetUp() override
    {
        fs::create_directories(temp);
        fs::create_directories(fs::path(cwd) / "saves");
        fs::copy_file(VD_DEMO_RPG, fs::path(cwd) / "demo.rpg");
    }
    e2e::RunResult play(const std::string& log, const std::vector<std::string>& extra)
    {
        std::ofstream(fs::path(cwd) / "in.log") << "veldante input log 1\n" << log;
        std::vector<std::string> args{"--headless", "--seed", "7", "--replay", "in.log", "--dump-state", "s.json"};
        args.insert(args.end(), extra.begin(), extra.end());
        return e2e::runplayer(args, cwd, temp);
    }
    nlohmann::json state() { return nlohmann::json::parse(e2e::readwhole(cwd + "/s.json")); }
};

// Without keys the browser stays up: the current directory, its
// subdirectory and the demo under its long title, the cursor on the game.
TEST_F(Browser, OpensOnTheCurrentDirectory)
{
    auto r = play("", {"--frames", "10"});
    ASSERT_EQ(r.code, 0) << r.err;
    auto b = state()["browser"];
    ASSERT_TRUE(b.is_object()) << state().dump();
    EXPECT_EQ(b["path"], cwd + "/");
    const auto& entries = b["entries"];
    ASSERT_GE(entries.size(), 3u);
    const auto& game = entries[entries.size() - 1];
    EXPECT_EQ(game["file"], "demo.rpg");
    EXPECT_EQ(game["caption"], "Veldante Demo");
    EXPECT_EQ(game["about"], "A tour of everything the player can do");
    EXPECT_EQ(game["kind"], 3);
    EXPECT_EQ(entries[entries.size() - 2]["file"], "saves");
    EXPECT_EQ(entries[entries.size() - 2]["kind"], 2);
    EXPECT_EQ(b["cursor"], entries.size() - 1);
    EXPECT_EQ(entries[0]["file"], "/");
    EXPECT_EQ(entries[0]["kind"], 0);
}

// Enter plays the demo; Escape on its title screen ends that session, and
// the browser is back (the game's working directory cleaned away); Escape
// there ends the program normally. The same for the demo unpacked into a
// ".rpgdir" folder, which keeps nothing of the player's afterwards.
TEST_F(Browser, ChoosingAGamePlaysItAndLeavingItComesBack)
{
    const std::string keys = "3 enter\n4\n40 esc\n41\n";
    for (const std::string game : {"demo.rpg", "demo.rpgdir"}) {
        SCOPED_TRACE(game);
        if (game == "demo.rpgdir") {
            const std::string cmd = std::string(VD_KIT) + " unpack " + cwd + "/demo.rpg " + cwd + "/demo.rpgdir > " +
                                    cwd + "/kit.out 2>&1";
            ASSERT_EQ(std::system(cmd.c_str()), 0) << e2e::readwhole(cwd + "/kit.out");
            fs::remove(fs::path(cwd) / "demo.rpg");
            fs::remove(fs::path(cwd) / "kit.out");
        }
        auto r = play(keys, {"--frames", "100"});
        ASSERT_EQ(r.code, 0) << r.err;
        auto j = state();
        ASSERT_TRUE(j["browser"].is_object()) << j.dump();
        EXPECT_EQ(j["browser"]["path"], cwd + "/");
        EXPECT_EQ(j["game_path"], cwd + "/" + game);   // the game that was played
        EXPECT_EQ(j["found_on_command_line"], false);
        EXPECT_FALSE(fs::exists(working / "lockfile.tmp"));

        r = play(keys + "80 esc\n81\n", {"--frames", "300"});
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_FALSE(state().contains("browser"));
        EXPECT_FALSE(fs::exists(working));
    }
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(fs::path(cwd) / "demo.rpgdir")) {
        const std::string name = e.path().filename().string();
        if (name.size() > 4 && name.substr(name.size() - 4) == ".tmp") left.push_back(name);
    }
    EXPECT_EQ(left, std::vector<std::string>{});
}

// A file that is no game stays in the browser with the reason shown.
TEST_F(Browser, AFileThatIsNoGameIsRefusedInTheBrowser)
{
    std::ofstream(fs::path(cwd) / "broken.rpg") << "not an archive";
    auto r = play("3 enter\n4\n", {"--frames", "10"});
    ASSERT_EQ(r.code, 0) << r.err;
    auto b = state()["browser"];
    ASSERT_TRUE(b.is_object());
    EXPECT_EQ(b["entries"][b["cursor"].get<int>()]["file"], "broken.rpg");
    EXPECT_EQ(b["info"], "Not a game archive");
}

} // namespace
