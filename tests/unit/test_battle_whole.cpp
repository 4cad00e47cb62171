// Whole battles without a screen, from kit-built records and a fixed seed:
// to victory, to flight and to defeat, with the rewards and the write-back
// read from the state dump.
#include "state/dumpstate.h"
#include "unit/battletesting.h"
#include "world/inventory.h"

#include <sstream>

namespace {

// Plays complete battles by feeding battleframe an invented clock and fixed key states, then
// checks how they ended. SetUp fills the record documents, and fight sets up b from a formation
// index and steps it until battleframe returns false or the frame limit runs out. The tests then
// read b, the party state and the state dump. HP is written back to the shared party state, so a
// second fight in one test starts from what the first left unless that state is rebuilt.
struct WholeBattle : BattleGame {
    std::vector<std::string> trace;   // one line per attack started
    bool sawcannotrun = false;        // the "CANNOT RUN!" message was up

    void SetUp() override
    {
        BattleGame::SetUp();
        heroesdoc["heroes"] = {
            {{"name", "Ada"}, {"level", 5}, {"stats", {{"hp", {40, 999}}, {"attack", {20, 500}}, {"aim", {10, 200}}, {"speed", {60, 200}}}}},
            {{"name", "Bo"}, {"level", 5}, {"stats", {{"hp", {30, 999}}, {"attack", {15, 500}}, {"aim", {10, 200}}, {"speed", {40, 200}}}}},
        };
        // Array positions serve as ids: Herb is item 1 in the Victory rewards, and formations pick
        // enemies by index, so reordering a list changes what the tests mean.
        itemsdoc["items"] = {{{"name", "Stick"}}, {{"name", "Herb"}}};
        attacksdoc["attacks"] = {
            {{"name", "Strike"}},
            {{"name", "Claw"}, {"bits", {"novariation"}}, {"basestat", 5}, {"damagestyle", "nodefence"}, {"aimstyle", "never misses"}},
        };
        enemiesdoc["enemies"] = {
            {{"name", "Rat"}, {"stats", {{"hp", 12}, {"attack", 6}, {"speed", 30}}}, {"gold", 7}, {"experience", 25},
             {"drop", {{"item", "Herb"}, {"chance", 100}}}, {"attacks", {{"normal", {0}}}}},
            {{"name", "Ogre"}, {"stats", {{"hp", 5000}, {"speed", 120}}}, {"flags", {"noflee"}}, {"attacks", {{"normal", {1}}}}},
            {{"name", "Bat"}, {"stats", {{"hp", 500}, {"speed", 1}}}, {"attacks", {{"normal", {0}}}}},
        };
        formationsdoc["formations"] = {
            {{"enemies", {{{"enemy", 0}, {"x", 40}, {"y", 60}}, {{"enemy", 0}, {"x", 40}, {"y", 110}}}}},
            {{"enemies", {{{"enemy", 1}, {"x", 30}, {"y", 60}}}}},
            {{"enemies", {{{"enemy", 2}, {"x", 30}, {"y", 60}}}}},
        };
        ready(2);
    }

    // Runs formation f to its end; the heroes use their first menu row, or
    // hold the menu and run controls when fleeing.
    void fight(int f, bool flee, int limit = 20000)
    {
        // Seeding comes before setupbattle so that setup and fight together start from the same
        // random state on every run.
        seedrandom(2026);
        setupbattle(b, f, 0);
        activebattle = &b;
        trace.clear();
        sawcannotrun = false;
        int lastattacker = -1;
        for (int frame = 1; frame <= limit; ++frame) {
            BattleFrameInput in;
            // Time is derived from the frame number, 55 ms apiece, so the machine's speed cannot
            // alter a battle; the default limit of 20000 frames stands for 1100 seconds.
            in.now = frame * 0.055;
            in.menu = in.run = flee;
            if (!battleframe(b, in)) break;
            // An attack spans several frames, so a line is added only when the attacker changes.
            // Idle frames reset lastattacker to a negative value, which lets the same fighter be
            // logged again for its next attack.
            if (b.attacker >= 0 && b.attacker != lastattacker) {
                std::ostringstream line;
                line << frame << " " << b.attacker << " " << b.attackid;
                for (int t = 0; t < targetcount(b, b.attacker); ++t) line << " " << b.targets[static_cast<size_t>(b.attacker)][static_cast<size_t>(t)];
                trace.push_back(line.str());
            }
            lastattacker = b.attacker;
            // Latched on each frame, because the timer may have run out again by the end of the
            // fight.
            sawcannotrun = sawcannotrun || b.cannotruntimer > 0;
            if (b.heromenu >= 0 && !flee) herocommand(b, b.heromenu, battlemenus[static_cast<size_t>(b.heromenu)][0], {});
        }
        // Cleared even when the limit was hit, so a later dump reports no running battle.
        activebattle = nullptr;
    }
};

TEST_F(WholeBattle, Victory)
{
    gold = 10;
    fight(0, false);
    ASSERT_TRUE(b.exited);
    EXPECT_EQ(b.result, 1);
    EXPECT_FALSE(b.gameover);
    EXPECT_GE(trace.size(), 2u);
    nlohmann::json d = dumpstate();
    EXPECT_TRUE(d["battle"].is_null());
    const nlohmann::json& last = d["lastbattle"];
    EXPECT_EQ(last["result"], "victory");
    EXPECT_EQ(last["formation"], 0);
    EXPECT_EQ(last["gold"], 14);
    EXPECT_EQ(last["experience"], 50);
    // The two comparisons add up as 0 or 1, and the share is an integer division: 50 with one hero
    // standing, 25 with two.
    const int standing = (herostats[0].cur[0] > 0) + (herostats[1].cur[0] > 0);
    EXPECT_EQ(last["experienceeach"], 50 / standing);
    EXPECT_EQ(last["items"], nlohmann::json::parse(R"([{"item": 1, "count": 2}])"));
    EXPECT_EQ(gold, 24);
    EXPECT_EQ(countitem(1), 2);
    EXPECT_EQ(d["heroexp"][0][0], 50 / standing);
    // HP comes back to the party; maximums stay.
    EXPECT_EQ(herostats[0].cur[0], b.stats.cur(0, bstat::hp));

    // The same seed plays the same battle, attack for attack.
    const auto first = trace;
    // The first fight changed HP, gold and experience. The party is rebuilt and gold set back to
    // 10, since the traces can only match from equal starting conditions.
    allocatestate();
    gen.resize(199);
    gold = 10;
    for (int h = 0; h < 2; ++h) addhero(h + 1, h);
    fight(0, false);
    EXPECT_EQ(trace, first);
}

TEST_F(WholeBattle, Flight)
{
    // Read before the fight, because the write-back overwrites it; the bat may land hits before
    // the heroes get away.
    const int32_t hp = herostats[0].cur[0];
    fight(2, true);
    ASSERT_TRUE(b.exited);
    EXPECT_EQ(b.result, 0);
    // Flight and defeat both leave result at 0, so gameover is what tells them apart.
    EXPECT_FALSE(b.gameover);
    const nlohmann::json last = dumpstate()["lastbattle"];
    EXPECT_EQ(last["result"], "fled");
    EXPECT_EQ(last["gold"], 0);
    EXPECT_EQ(last["items"].size(), 0u);
    EXPECT_LE(herostats[0].cur[0], hp);
}

TEST_F(WholeBattle, NoFlightFromAnOgreAndDefeat)
{
    // The ogre forbids running away: the heroes fall trying.
    fight(1, true);
    EXPECT_EQ(b.end, BattleEnd::defeat);
    EXPECT_TRUE(sawcannotrun);
    EXPECT_EQ(b.fleecounter, 0);
    // Heroes who enter down never act and lose at the first count of the fallen.
    fight(1, false, 200);
    // The party was not rebuilt, so both heroes enter with the 0 HP written back by the first
    // fight. The limit of 200 makes a slow ending fail here.
    ASSERT_TRUE(b.exited);
    EXPECT_TRUE(b.gameover);
    EXPECT_EQ(b.result, 0);
    EXPECT_EQ(dumpstate()["lastbattle"]["result"], "defeat");
    EXPECT_EQ(herostats[0].cur[0], 0);
    EXPECT_EQ(herostats[1].cur[0], 0);
}

TEST_F(WholeBattle, EmptyAndMissingFormationsAreWonAtOnce)
{
    // Only formations 0 to 2 exist, so these indices lie past the end and below the start.
    for (int f : {5, -1}) {
        fight(f, false, 10);
        ASSERT_TRUE(b.exited) << f;
        EXPECT_EQ(b.result, 1);
        EXPECT_LE(b.round, 3);
        EXPECT_EQ(dumpstate()["lastbattle"]["gold"], 0);
    }
}

TEST_F(WholeBattle, AScriptTimerEndsTheBattleWithoutRewards)
{
    seedrandom(1);
    setupbattle(b, 0, 0);
    BattleFrameInput in;
    // The timer ends the battle on its very first frame: it counts as won, yet the two living rats
    // pay none of their 14 gold.
    in.timerend = true;
    EXPECT_FALSE(battleframe(b, in));
    EXPECT_EQ(b.result, 1);
    EXPECT_EQ(lastbattle.gold, 0);
}

TEST_F(WholeBattle, TheStateDumpDuringABattle)
{
    seedrandom(3);
    setupbattle(b, 0, 0);
    activebattle = &b;
    nlohmann::json d = dumpstate()["battle"];
    activebattle = nullptr;
    // Only two heroes and two rats take part, so empty slots are dumped as well; the first enemy
    // sits at index 4, whatever the party size.
    ASSERT_EQ(d["fighters"].size(), 12u);
    EXPECT_EQ(d["fighters"][0]["name"], "Ada");
    EXPECT_EQ(d["fighters"][4]["name"], "Rat");
    EXPECT_EQ(d["fighters"][4]["side"], "enemy");
    EXPECT_EQ(d["fighters"][4]["stats"][0], nlohmann::json::parse("[12, 12]"));
    EXPECT_EQ(d["formation"], 0);
}

} // namespace
