// The main menu in the demo game, played through the real player: a sword
// equipped, a cure cast, a herb used, checked in the state dump.
#include "e2e/e2e_util.h"
#include "gamefixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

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

} // namespace
