// Saved games in play, on a small kit-built game (tests/fixtures/saves): a
// yard that remembers its NPCs, with a door at (6, 1) to a hut. The party
// starts on (3, 2) facing down; below it at (3, 4) stands a villager who
// turns to whoever talks to him, at (1, 2) one who opens the save menu, at
// (4, 2) one who ends the game, at (3, 1) one who opens the load menu. The title screen is shown, so every run
// starts with Enter.
#include "e2e/e2e_util.h"
#include "e2e/fixturegame.h"
#include "gamefixture.h"
#include "savedgame.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <fstream>
#include <sys/resource.h>

namespace fs = std::filesystem;

namespace {

struct Saves : ::testing::Test {
    static inline TempDir* built = nullptr;
    static void SetUpTestSuite()
    {
        built = new TempDir;
        e2e::buildfixture("saves", built->path, built->path / "saves.rpg");
    }
    static void TearDownTestSuite()
    {
        delete built;
        built = nullptr;
    }

    TempDir dir;
    std::string cwd = dir.path.string();

    void SetUp() override
    {
        ASSERT_TRUE(fs::exists(built->path / "saves.rpg"));
        fs::create_directories(dir / "tmp");
        // A copy of its own, so that its save file is this test's.
        fs::copy_file(built->path / "saves.rpg", dir / "saves.rpg");
    }
    nlohmann::json play(const std::string& log, int frames)
    {
        std::ofstream(dir / "in.log") << "veldante input log 1\n" << log;
        auto r = e2e::runplayer({"--headless", "--seed", "7", "--replay", "in.log", "--frames", std::to_string(frames),
                                 "--dump-state", "s.json", "saves.rpg"},
                                cwd, (dir / "tmp").string());
        EXPECT_EQ(r.code, 0) << r.err;
        return nlohmann::json::parse(e2e::readwhole((dir / "s.json").string()));
    }
    void removesave() { fs::remove(dir / "saves.sav"); }
    std::string debuglog() { return e2e::readwhole((dir / "g_debug.txt").string()); }
};

// What a saved game holds, from a state dump: everything but the running
// scripts and timers, the play-time clock, the trail between the heroes (a
// loaded game spreads it evenly again) and global 5, which the load-game
// script sets.
nlohmann::json kept(const nlohmann::json& j)
{
    nlohmann::json k;
    for (const char* key : {"map", "partyslots", "heronames", "herostats", "tags", "gold", "inventory", "npcs",
                            "globals", "camera", "vehiclestate", "heroexp", "equipment", "herobits", "levelmp",
                            "battlemenus", "lockedslots", "shopstock"})
        k[key] = j[key];
    for (int i : {0, 5, 10, 15}) k["trail"].push_back(j["trail"][i]);
    nlohmann::json gen = j["gen"];
    for (int w = 51; w <= 54; ++w) gen[w] = 0;
    k["gen"] = gen;
    k["globals"][5] = 0;
    return k;
}

// The villager turned up by talking to him is still turned when the party
// comes back through the hut's door; the map's own data has him facing left.
TEST_F(Saves, AnNpcChangedStaysChangedThroughADoorAndBack)
{
    const std::string talk = "2 enter\n3\n10 down\n11\n20 space\n21\n30 space\n31\n";
    const std::string todoor = "35 right\n49\n55 up\n61\n";
    auto before = play(talk, 34);
    ASSERT_EQ(before["npcs"][0]["facing"], 0);
    auto hut = play(talk + todoor, 80);
    EXPECT_EQ(hut["map"], 1);
    EXPECT_TRUE(hut["npcs"].empty());
    auto back = play(talk + todoor + "90 down\n91\n100 up\n101\n", 120);
    ASSERT_EQ(back["map"], 0);
    EXPECT_EQ(back["trail"][0]["x"], 6 * 20);
    EXPECT_EQ(back["trail"][0]["y"], 1 * 20);
    EXPECT_EQ(back["npcs"][0]["facing"], 0);

    auto fresh = play("2 enter\n3\n", 20);
    EXPECT_EQ(fresh["npcs"][0]["facing"], 3);
}

// Save from the save menu into slot 1, end the game, load slot 1 from the
// title's slot menu: the game is as it was when saved.
TEST_F(Saves, SaveEndTheGameAndLoadFromTheTitle)
{
    const std::string save = "2 enter\n3\n10 left\n11\n20 left\n21\n25 space\n26\n35 down\n36\n40 enter\n41\n";
    const std::string quit = "50 right\n51\n60 right\n61\n65 space\n66\n";
    auto saved = play(save, 48);
    ASSERT_TRUE(fs::exists(dir / "saves.sav"));
    EXPECT_EQ(fs::file_size(dir / "saves.sav"), 60000u);
    removesave();
    auto ended = play(save + quit + "95 enter\n96\n", 100);   // the title, then the slot menu
    EXPECT_TRUE(ended["npcs"].empty());
    removesave();
    auto loaded = play(save + quit + "95 enter\n96\n105 enter\n106\n", 130);
    EXPECT_EQ(kept(loaded), kept(saved));
    EXPECT_EQ(loaded["globals"][5], 100);   // the load-game script was given slot 0
}

// The load menu a script opens: a slot chosen is loaded; Escape ends the
// game, back to the title screen.
TEST_F(Saves, LoadMenuFromAScript)
{
    const std::string save = "2 enter\n3\n10 left\n11\n20 left\n21\n25 space\n26\n35 down\n36\n40 enter\n41\n";
    const std::string ask = "50 right\n51\n60 up\n61\n65 space\n66\n";
    auto saved = play(save, 48);
    removesave();
    auto loaded = play(save + ask + "75 enter\n76\n", 95);
    EXPECT_EQ(kept(loaded), kept(saved));
    EXPECT_EQ(loaded["globals"][5], 100);
    removesave();
    auto quit = play(save + ask + "75 esc\n76\n", 90);
    EXPECT_TRUE(quit["npcs"].empty());   // the title screen
}

// F2 saves into the quick-save slot, which the slot menu never offers (so
// the title starts a new game); F3 loads it back.
TEST_F(Saves, QuickSaveAndQuickLoad)
{
    const std::string f2 = "2 enter\n3\n10 left\n11\n20 f2\n21\n";
    auto saved = play(f2, 25);
    EXPECT_EQ(fs::file_size(dir / "saves.sav"), 33u * 60000);
    removesave();
    const std::string again = f2 + "30 right\n31\n40 right\n41\n45 space\n46\n75 enter\n76\n";
    auto fresh = play(again, 85);
    EXPECT_EQ(fresh["trail"][0]["x"], 3 * 20);   // a new game: at the start
    removesave();
    auto loaded = play(again + "90 f3\n91\n", 110);
    EXPECT_EQ(kept(loaded), kept(saved));
    EXPECT_EQ(loaded["globals"][5], 99);    // the quick save is slot -1 to the script
}

// F3 without a quick save: the game goes on where it was.
TEST_F(Saves, QuickLoadWithoutAQuickSaveLeavesTheGameRunning)
{
    auto j = play("2 enter\n3\n10 left\n11\n20 f3\n21\n30 down\n31\n", 40);
    EXPECT_EQ(j["map"], 0);
    EXPECT_EQ(j["trail"][0]["x"], 2 * 20);        // left before F3, down after it
    EXPECT_EQ(j["trail"][0]["y"], 3 * 20);
    EXPECT_EQ(j["npcs"].size(), 4u);
    EXPECT_NE(debuglog().find("slot 32 is empty: not loaded"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "saves.sav"));
}

// A disk that cannot take the quick save (files are limited to 100,000
// bytes, and the quick-save slot makes the file 1,980,000): the old save file
// stays byte for byte, the player says so and plays on.
TEST_F(Saves, AQuickSaveThatCannotBeWrittenKeepsTheOldFile)
{
    KitSavedSlot old;
    old.setgold(5);
    writefilebytes(dir / "saves.sav", kitsavefile({{0, old}}));
    const Bytes before = readfilebytes(dir / "saves.sav");
    rlimit keep{};
    ::getrlimit(RLIMIT_FSIZE, &keep);
    rlimit small = keep;
    small.rlim_cur = 100000;
    auto oldhandler = std::signal(SIGXFSZ, SIG_IGN);
    ::setrlimit(RLIMIT_FSIZE, &small);
    // The title's slot menu shows slot 1: "New Game" is one up.
    auto j = play("2 enter\n3\n8 up\n9\n12 enter\n13\n20 f2\n21\n30 down\n31\n", 38);
    ::setrlimit(RLIMIT_FSIZE, &keep);
    std::signal(SIGXFSZ, oldhandler);
    EXPECT_EQ(j["notice"], "Game NOT saved!");
    EXPECT_EQ(j["trail"][0]["y"], 3 * 20);   // walked on after the failed save
    EXPECT_TRUE(readfilebytes(dir / "saves.sav") == before);
    EXPECT_NE(debuglog().find("saving slot 32 failed"), std::string::npos);
}

} // namespace
