// The main menu played through the real player, checked in the state dump
// and the pages shown. The demo: a sword equipped, a cure cast, the party
// reordered, the hermit who joins and goes to the reserve, quitting to the
// title. The menus fixture (tests/fixtures/menus: five heroes, Ed in the
// reserve, Ann hurt; potions, a sword, a relic and a letter): every screen
// reached from the menu, a potion, equipping through the hero picker, a
// spell, a team swap, renaming, saving, the volume and the debug editors.
#include "e2e/e2e_util.h"
#include "e2e/fixturegame.h"
#include "gamefixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

// An input log built press by press: each key held for one frame and let go
// for one; shots named and taken at the frame reached.
struct Keys {
    int f;
    std::string log;
    std::vector<std::string> shots;
    explicit Keys(int from, std::string before = "") : f(from), log(std::move(before)) {}
    Keys& press(std::initializer_list<const char*> keys)
    {
        for (const char* k : keys) {
            log += std::to_string(f) + " " + k + "\n" + std::to_string(f + 1) + "\n";
            f += 2;
        }
        return *this;
    }
    Keys& hold(const char* key, int frames)
    {
        log += std::to_string(f) + " " + key + "\n" + std::to_string(f + frames) + "\n";
        f += frames + 1;
        return *this;
    }
    Keys& wait(int frames)
    {
        f += frames;
        return *this;
    }
    Keys& shot(const std::string& name)
    {
        shots.push_back("--shot");
        shots.push_back(std::to_string(f) + ":" + name + ".bmp");
        f += 1;
        return *this;
    }
};

int count(const nlohmann::json& j, int item)
{
    int n = 0;
    for (const auto& s : j["inventory"])
        if (s.value("item", -1) == item) n += s.value("count", 0);
    return n;
}

struct MenuDemo : ::testing::Test {
    TempDir dir;
    std::string cwd = dir.path.string();
    std::string temp = (dir.path / "tmp").string();

    void SetUp() override { fs::create_directories(temp); }

    // A new game (title, welcome box, and the keys of `before`), then each
    // key pressed for one frame, two frames apart, from frame `from` on.
    nlohmann::json play(const std::vector<std::string>& presses, const std::string& before = "", int from = 40)
    {
        std::string log = "3 enter\n4\n30 enter\n31\n" + before;
        int f = from;
        for (const auto& k : presses) {
            log += std::to_string(f) + " " + k + "\n" + std::to_string(f + 1) + "\n";
            f += 2;
        }
        std::ofstream(dir.path / "in.log") << "veldante input log 1\n" << log;
        auto r = e2e::runplayer({"--headless", "--seed", "3", "--replay", "in.log", "--frames", std::to_string(f + 5),
                                 "--dump-state", "s.json", VD_DEMO_RPG},
                                cwd, temp);
        EXPECT_EQ(r.code, 0) << r.err;
        return nlohmann::json::parse(e2e::readwhole((dir.path / "s.json").string()));
    }
};

TEST_F(MenuDemo, EquipASwordThenCastCure)
{
    // Menu, down to Equip, the weapon place, the first candidate (the sword),
    // out; then Spells, the Magic list, Cure on Mira, out of everything.
    auto s = play({"esc", "down", "down", "down", "enter", "enter", "enter", "esc",
                   "up", "up", "enter", "enter", "enter", "enter", "esc", "esc", "esc", "esc"});
    EXPECT_EQ(s["equipment"][0][0], 7) << s["equipment"].dump();
    int swords = 0, tunics = 0;
    for (const auto& slot : s["inventory"]) {
        if (slot.value("item", -1) == 6) swords += slot.value("count", 0);
        if (slot.value("item", -1) == 7) tunics += slot.value("count", 0);
    }
    EXPECT_EQ(swords, 0) << "the sword left the inventory";
    EXPECT_EQ(tunics, 1) << s["inventory"].dump();
    EXPECT_EQ(s["herostats"][0]["cur"][1], 9) << "Cure's 4 MP, lowered by Mira's focus, from her 12";
}

TEST_F(MenuDemo, ReorderThePartyOnceBramAndCatoHaveJoined)
{
    // The noon scene (as in the demo's own test) leaves the party of three
    // on the islet; then Order, select Mira, move right, swap her with Bram.
    const std::string noon = "1145 enter\n1146\n1245 enter\n1246\n";
    auto s = play({"esc", "down", "down", "down", "down", "enter", "enter", "right", "enter", "esc", "esc"}, noon, 1330);
    EXPECT_EQ(s["map"], 1);
    EXPECT_EQ(s["partyslots"][0], 2) << s["partyslots"].dump();
    EXPECT_EQ(s["partyslots"][1], 1);
    EXPECT_EQ(s["heronames"][1], "Mira");
}

TEST_F(MenuDemo, QuittingWithTheArrowStillHeldEndsOnTheTitleScreen)
{
    // Quit is two up from Items; the arrow is held on past the 11 frames the
    // leader needs to reach Yes, through the fade and into the title.
    Keys k(40, "3 enter\n4\n30 enter\n31\n");
    k.press({"esc", "up", "up", "enter"}).hold("left", 30).wait(20).shot("after");
    std::ofstream(dir.path / "in.log") << "veldante input log 1\n" << k.log;
    std::vector<std::string> args{"--headless", "--seed", "3", "--replay", "in.log", "--frames", std::to_string(k.f + 5),
                                  "--shot", "2:title.bmp"};
    args.insert(args.end(), k.shots.begin(), k.shots.end());
    args.push_back(VD_DEMO_RPG);
    auto r = e2e::runplayer(args, cwd, temp);
    ASSERT_EQ(r.code, 0) << r.err;
    const uint32_t title = e2e::pagechecksum(e2e::readwhole((dir.path / "title.bmp").string()));
    ASSERT_NE(title, 0u);
    EXPECT_EQ(e2e::pagechecksum(e2e::readwhole((dir.path / "after.bmp").string())), title)
        << "the title screen, not a new game started by the arrow's key repeats";
}

TEST_F(MenuDemo, TheHermitJoinsThroughHerBoxAndGoesToTheReserve)
{
    // After the noon scene: right along the islet, down one, face Oda and
    // talk; close her box. Then Team: the fourth place, select, down to
    // -REMOVE- (the reserve is empty), swap.
    const std::string noon = "1145 enter\n1146\n1245 enter\n1246\n1330 right\n1350\n1360 down\n1362\n"
                             "1370 right\n1372\n1380 enter\n1381\n1400 enter\n1401\n";
    auto joined = play({}, noon, 1420);
    EXPECT_EQ(joined["partyslots"][3], 5) << joined["partyslots"].dump();
    EXPECT_EQ(joined["heronames"][3], "Oda");
    auto s = play({"esc", "down", "down", "down", "down", "enter", "right", "right", "right", "enter", "down", "enter",
                   "esc", "esc"},
                  noon, 1420);
    EXPECT_EQ(s["partyslots"][3], 0) << s["partyslots"].dump();
    EXPECT_EQ(s["partyslots"][4], 5);
    EXPECT_EQ(s["heronames"][4], "Oda");
}

TEST_F(MenuDemo, TheNoonBellRingsWhenTheMenuWasOpenAtNoon)
{
    // The welcome minute ends at about frame 1135, with the menu up from
    // 1100 to 1200; closing it, the bell's box opens.
    auto s = play({}, "1100 esc\n1101\n1200 esc\n1201\n", 1230);
    ASSERT_FALSE(s["textbox"].is_null()) << s["timers"][0].dump();
    EXPECT_EQ(s["textbox"]["box"], 16);
}

struct MenuFixture : ::testing::Test {
    static inline TempDir* built = nullptr;
    static void SetUpTestSuite()
    {
        built = new TempDir;
        e2e::buildfixture("menus", built->path, built->path / "menus.rpg");
    }
    static void TearDownTestSuite()
    {
        delete built;
        built = nullptr;
    }

    TempDir dir;

    void SetUp() override
    {
        ASSERT_TRUE(fs::exists(built->path / "menus.rpg"));
        fs::create_directories(dir / "tmp");
        fs::copy_file(built->path / "menus.rpg", dir / "menus.rpg");
    }
    // The game starts at once (no title, no load screen); keys from frame 10.
    nlohmann::json play(const Keys& k)
    {
        std::ofstream(dir / "in.log") << "veldante input log 1\n" << k.log;
        std::vector<std::string> args{"--headless", "--seed", "3", "--replay", "in.log", "--frames", std::to_string(k.f + 5),
                                      "--dump-state", "s.json"};
        args.insert(args.end(), k.shots.begin(), k.shots.end());
        args.push_back("menus.rpg");
        auto r = e2e::runplayer(args, dir.path.string(), (dir / "tmp").string());
        EXPECT_EQ(r.code, 0) << r.err;
        return nlohmann::json::parse(e2e::readwhole((dir / "s.json").string()));
    }
    uint32_t shot(const std::string& name) { return e2e::pagechecksum(e2e::readwhole((dir / (name + ".bmp")).string())); }
};

// Menu entries, top to bottom: Items, Spells, Status, Equip, Team, Map,
// Save, Quit, Volume.

TEST_F(MenuFixture, APotionHealsTheHurtHeroAndOneIsUsedUp)
{
    // Items, down from DONE to the potions, select, use, Ann (10 of 40).
    auto j = play(Keys(10).press({"esc", "enter", "down", "enter", "enter", "enter", "esc", "esc", "esc"}));
    EXPECT_EQ(j["herostats"][0]["cur"][0], 35) << "the potion heals 25";
    EXPECT_EQ(count(j, 1), 2);
}

TEST_F(MenuFixture, ASwordForTheSecondHeroThroughTheHeroPicker)
{
    const int before = play(Keys(10))["herostats"][1]["max"][2];
    auto j = play(Keys(10).press({"esc", "down", "down", "down", "enter", "right", "enter", "enter", "enter", "esc", "esc"}));
    EXPECT_EQ(j["equipment"][1][0], 3) << j["equipment"].dump();
    EXPECT_EQ(j["equipment"][0][0], 1) << "Ann keeps her fists";
    EXPECT_EQ(count(j, 2), 0);
    EXPECT_EQ(j["herostats"][1]["max"][2], before + 5);
    EXPECT_EQ(j["herostats"][1]["cur"][2], before + 5);
}

TEST_F(MenuFixture, AnnCastsHealOnHerself)
{
    // Spells, Ann, the Magic list, Heal, on the caster, cast; out again.
    auto j = play(Keys(10).press({"esc", "down", "enter", "enter", "enter", "enter", "enter", "esc", "esc", "esc", "esc"}));
    EXPECT_EQ(j["herostats"][0]["cur"][0], 35);
    const int mp = j["herostats"][0]["cur"][1];
    EXPECT_LT(mp, 12);
    EXPECT_GE(mp, 7) << "Heal costs 5 MP at most";
}

TEST_F(MenuFixture, TheTeamScreenSwapsTheReserveHeroIn)
{
    // Team: Bo's place selected, down into the list (Ed, then -REMOVE-),
    // swapped.
    auto j = play(Keys(10).press({"esc", "down", "down", "down", "down", "enter", "right", "enter", "down", "enter", "esc", "esc"}));
    EXPECT_EQ(j["partyslots"], (nlohmann::json{1, 5, 3, 4, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                               0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(j["heronames"][1], "Ed");
    EXPECT_EQ(j["heronames"][4], "Bo");
}

TEST_F(MenuFixture, TheThirdStatusPageRenamesAHeroWhoMayBeRenamed)
{
    auto j = play(Keys(10)
                      .press({"esc", "down", "down", "enter", "enter", "enter", "enter"})
                      .wait(2)
                      .press({"backspace", "backspace", "backspace", "z", "enter"})
                      .wait(2)
                      .press({"esc", "esc"}));
    EXPECT_EQ(j["heronames"][0], "z");
}

TEST_F(MenuFixture, EveryScreenShowsItsOwnPage)
{
    Keys k(10);
    k.shot("walking").press({"esc"}).shot("menu");
    k.press({"enter"}).wait(2).shot("items").press({"esc"});
    k.press({"down", "enter"}).shot("picker").press({"enter"}).shot("spells").press({"esc"});
    k.press({"down", "enter", "enter"}).shot("status").press({"enter"}).shot("elements").press({"esc"});
    k.press({"down", "enter", "enter"}).shot("equip").press({"esc"});
    k.press({"down", "enter"}).shot("team").press({"esc"});
    k.press({"down"}).shot("onmap").press({"enter"}).wait(3).shot("overview").wait(1).shot("overview2").press({"enter"});
    k.press({"down", "enter"}).wait(3).shot("slots").press({"esc"});
    k.press({"down", "enter"}).wait(2).shot("quit").press({"esc", "esc"});
    k.press({"f8"}).wait(2).shot("gen").press({"esc"}).press({"f9"}).wait(2).shot("gmap").press({"esc"});
    auto j = play(k);
    EXPECT_EQ(j["map"], 0);
    const char* names[] = {"walking", "menu", "items", "picker", "spells", "status", "elements", "equip",
                           "team", "onmap", "overview", "slots", "quit", "gen", "gmap"};
    std::map<uint32_t, std::string> seen;
    for (const char* n : names) {
        const uint32_t c = shot(n);
        EXPECT_NE(c, 0u) << n;
        auto [at, fresh] = seen.emplace(c, n);
        EXPECT_TRUE(fresh) << n << " shows the same page as " << at->second;
    }
    // Six frames after the menu with its cursor on Map (the same phase of its
    // blinking), and again two frames later: the overview is up and stays.
    EXPECT_EQ(shot("overview2"), shot("overview")) << "the map overview stays up until a key";
}

TEST_F(MenuFixture, SaveFromTheMenuWritesTheChosenSlot)
{
    // Save, down from the cancel button to the first slot, chosen.
    auto j = play(Keys(10).press({"esc", "down", "down", "down", "down", "down", "down", "enter"}).wait(3).press({"down", "enter"}).wait(5).press({"esc"}));
    ASSERT_TRUE(fs::exists(dir / "menus.sav"));
    EXPECT_GT(fs::file_size(dir / "menus.sav"), 0u);
    EXPECT_EQ(j["notice"], "");
}

TEST_F(MenuFixture, DebugEditorsWriteOnlyWithinTheirArraysAndTheMenuFollowsTheMap)
{
    // F8: left from index 0 goes round to 104, the highest; 5 typed on the
    // value line. F9: index 2 typed, its value (1, the map overview) rubbed
    // out. The menu then has no Map entry: five down from Items is Save.
    Keys k(10);
    k.press({"f8", "left", "down", "5", "esc"}).wait(2).press({"f9", "2", "down", "backspace", "esc"}).wait(2);
    k.press({"esc", "down", "down", "down", "down", "down", "enter"}).wait(3).press({"down", "enter"}).wait(5).press({"esc"});
    auto j = play(k);
    EXPECT_EQ(j["gen"][104], 5);
    EXPECT_EQ(j["gen"].size(), 199u);
    EXPECT_EQ(j["gmap"][2], 0);
    EXPECT_TRUE(fs::exists(dir / "menus.sav")) << "Save took the place of Map";
}

TEST_F(MenuFixture, TheVolumeChangesAtOnceAndStaysWithinItsRange)
{
    // From level 8: right nine times (to 15, then twice more), left sixteen
    // times (to 0, then once more), right once. Each level reaches the mixer
    // as it is chosen (level n plays at 8n + 8, 0 silent).
    Keys k(10);
    k.press({"esc", "up"});
    for (int i = 0; i < 9; ++i) k.press({"right"});
    for (int i = 0; i < 16; ++i) k.press({"left"});
    k.press({"right", "esc"});
    auto j = play(k);
    std::vector<int> levels;
    for (const auto& line : j["audio"]["mixer"]) {
        std::istringstream in(line.get<std::string>());
        std::string what;
        int v = 0;
        if (in >> what >> v && what == "musicvolume") levels.push_back(v);
    }
    const std::vector<int> want{80, 88, 96, 104, 112, 120, 128, 128, 128, 120, 112, 104, 96, 88, 80, 72,
                                64, 56, 48, 40, 32, 24, 16, 0, 0, 16};
    EXPECT_NE(std::search(levels.begin(), levels.end(), want.begin(), want.end()), levels.end())
        << "mixer volumes: " << j["audio"]["mixer"].dump();
}

} // namespace
