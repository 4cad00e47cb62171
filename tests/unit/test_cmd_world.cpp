// The world's script commands, one row each: the arguments, the state before,
// the result and the state after. Every row starts from the same small world:
// a 6 x 5 map; Mira (hero 0) in slot 0 and Cato (hero 2) in slot 2, with Bram
// (hero 1) in reserve slot 5; NPC instance 0 (definition 0) on tile (2, 2),
// instance 1 (definition 0, hidden) on (3, 3), instance 2 (definition 1)
// walking left from (4, 3).
#include "scripttesting.h"

#include "world/levels.h"
#include "data/records.h"
#include "recordwriter.h"
#include "script/commandtable.h"
#include "state/session.h"
#include "util/debuglog.h"
#include "world/inventory.h"
#include "world/npc.h"
#include "world/party.h"
#include "world/walkabout.h"

#include "world/camera.h"
#include "gamefixture.h"
#include "world/screenhooks.h"
#include "world/textbox.h"
#include "gfx/video.h"

#include <fstream>
#include <functional>

namespace {

struct Row {
    const char* what;
    int32_t id;
    std::vector<int32_t> args;
    std::function<void()> before;
    int32_t result;
    std::function<void()> after;
    // A refused argument: the one debug-log line the command leaves, which
    // holds this text.
    const char* log = nullptr;
};

std::vector<std::string> loglines()
{
    std::ifstream in("g_debug.txt");
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

int cell(const std::array<int32_t, 48003>& g, int x, int y, int layer)
{
    int i = (layer * g[1] + y) * g[0] + x;
    return (g[2 + i / 2] >> (8 * (i & 1))) & 255;
}
int pass(int x, int y)
{
    int i = y * mappass[0] + x;
    return (mappass[2 + i / 2] >> (8 * (i & 1))) & 255;
}

class WorldCommands : public ScriptTest {
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        gen.resize(199);
        resetwalkabout();
        maptiles.fill(0);
        mappass.fill(0);
        maptiles[0] = mappass[0] = 6;
        maptiles[1] = mappass[1] = 5;
        for (int i = 0; i < 45; ++i) maptiles[2 + i / 2] |= ((i % 7) + 1) << (8 * (i & 1));
        mappass[2 + (2 * 6 + 3) / 2] = 15 << 8;   // walls all round tile (3, 2)
        partyslots[0] = 1;
        partyslots[2] = 3;
        partyslots[5] = 2;
        heronames = {"Mira", "", "Cato", "", "", "Bram"};
        for (int s : {0, 2, 5}) herostats[static_cast<size_t>(s)].cur[statword::hp] = 10 * (s + 1);
        trailx.fill(40);
        traily.fill(40);
        traildir.fill(2);
        walkspeed.fill(4);
        npcs[0].x = 40, npcs[0].y = 40, npcs[0].id = 1;
        npcs[1].x = 60, npcs[1].y = 60, npcs[1].id = -1;
        npcs[2].x = 80, npcs[2].y = 60, npcs[2].id = 2, npcs[2].stepx = 20, npcs[2].facing = 3;
        npcdefs[1][npcword::textbox] = 7;
        gmap[mapword::autorun] = 4;
        walk.currentmap = 3;
    }
    int32_t run(int32_t id, const std::vector<int32_t>& args)
    {
        commandargs.fill(99);   // whatever an earlier command left there
        for (size_t i = 0; i < args.size(); ++i) commandargs[i] = args[i];
        currentargc = static_cast<int32_t>(args.size());
        resultregister = 0;
        runcommand(id);
        return resultregister;
    }
    // Written again for every row: each row starts from a fresh directory.
    std::function<void()> files;
    void table(const std::vector<Row>& rows)
    {
        const TempDir here(true);   // a debug log of this test's own
        for (const Row& r : rows) {
            SCOPED_TRACE(r.what);
            TearDown();
            SetUp();
            if (files) files();
            if (r.before) r.before();
            const size_t logged = loglines().size();
            EXPECT_EQ(run(r.id, r.args), r.result);
            if (r.after) r.after();
            if (r.log) {
                const std::vector<std::string> lines = loglines();
                EXPECT_EQ(lines.size(), logged + 1) << "one log line for a refused argument";
                if (lines.size() > logged) {
                    EXPECT_NE(lines.back().find(r.log), std::string::npos) << lines.back();
                }
            }
        }
    }
};

TEST_F(WorldCommands, PartyAndRoster)
{
    table({
        {"leader is the first occupied active slot", cmd::leader, {}, [] { partyslots[0] = 0; }, 2, {}},
        {"room in the party", cmd::roominparty, {}, {}, 2, {}},
        {"hero by slot", cmd::herobyslot, {5}, {}, 1, {}},
        {"hero by an empty slot", cmd::herobyslot, {1}, {}, -1, {}},
        {"hero by a slot out of range", cmd::herobyslot, {41}, {}, -1, {}},
        {"hero by rank skips empty slots", cmd::herobyrank, {1}, {}, 2, {}},
        {"hero by rank past the party", cmd::herobyrank, {2}, {}, -1, {}},
        {"find a hero", cmd::findhero, {1}, {}, 5, {}},
        {"find a hero not in the roster", cmd::findhero, {9}, {}, -1, {}},
        {"delete a hero", cmd::deletehero, {2}, {}, 0, [] { EXPECT_EQ(partyslots[2], 0); }},
        {"delete the only hero", cmd::deletehero, {0}, [] { partyslots[2] = partyslots[5] = 0; }, 0,
         [] { EXPECT_EQ(partyslots[0], 1); }},
        {"deleting the last active hero brings the first reserve hero in", cmd::deletehero, {0},
         [] { partyslots[2] = 0; }, 0, [] {
             EXPECT_EQ(partyslots[0], 2);
             EXPECT_EQ(heronames[0], "Bram");
             EXPECT_EQ(partyslots[5], 0);
         }},
        {"swap out goes to the highest empty reserve slot", cmd::swapouthero, {2}, {}, 0, [] {
             EXPECT_EQ(partyslots[2], 0);
             EXPECT_EQ(partyslots[40], 3);
             EXPECT_EQ(herostats[40].cur[statword::hp], 30);
             EXPECT_EQ(heronames[40], "Cato");
         }},
        {"a locked hero stays", cmd::swapouthero, {2}, [] { setbit(lockedslots, 0, 2, true); }, 0,
         [] { EXPECT_EQ(partyslots[2], 3); }},
        {"swap in takes the first empty active slot", cmd::swapinhero, {1}, {}, 0, [] {
             EXPECT_EQ(partyslots[1], 2);
             EXPECT_EQ(partyslots[5], 0);
             EXPECT_EQ(herostats[1].cur[statword::hp], 60);
         }},
        {"swap by position moves the lock bit too", cmd::swapbyposition, {0, 45},
         [] { setbit(lockedslots, 0, 0, true); }, 0, [] {
             EXPECT_EQ(partyslots[40], 1);
             EXPECT_EQ(partyslots[0], 0);
             EXPECT_TRUE(readbit(lockedslots, 0, 40));
             EXPECT_FALSE(readbit(lockedslots, 0, 0));
         }},
        {"lock", cmd::lockhero, {2}, {}, 0, [] { EXPECT_TRUE(readbit(lockedslots, 0, 2)); }},
        {"unlock", cmd::unlockhero, {2}, [] { setbit(lockedslots, 0, 2, true); }, 0,
         [] { EXPECT_FALSE(readbit(lockedslots, 0, 2)); }},
        {"levels gained by the last award", cmd::herolevelled, {-3}, [] { herostats[0].max[12] = 2; }, 2, {}},
    });
}

TEST_F(WorldCommands, StatisticsPicturesAndSpells)
{
    table({
        {"read a statistic", cmd::getherostat, {2, 0, 0}, {}, 30, {}},
        {"read clamps slot, word and block", cmd::getherostat, {-4, 20, 7}, [] { herostats[0].max[13] = 5; }, 5, {}},
        {"write a statistic in the maximum block", cmd::setherostat, {2, 1, 77, 1}, {}, 0,
         [] { EXPECT_EQ(herostats[2].max[1], 77); }},
        {"write with the block left out: current", cmd::setherostat, {2, 1, 77}, {}, 0,
         [] { EXPECT_EQ(herostats[2].cur[1], 77); }},
        {"walking picture clamped to general data word 30", cmd::setheropicture, {2, 50, 1},
         [] { gen[30] = 9; }, 0, [] { EXPECT_EQ(herostats[2].max[14], 9); }},
        {"palette clamped to -1", cmd::setheropalette, {2, -5, 0}, {}, 0, [] { EXPECT_EQ(herostats[2].cur[15], -1); }},
        {"read the walking palette", cmd::getheropalette, {2, 1}, [] { herostats[2].max[15] = 4; }, 4, {}},
        {"default weapon", cmd::getdefaultweapon, {0}, [] { herostats[0].cur[16] = 8; }, 7, {}},
        {"default weapon out of range", cmd::getdefaultweapon, {41}, {}, 0, {}},
        {"equipment of a slot", cmd::checkequipment, {0, 3}, [] { equipment[0][2] = 12; }, 11, {}},
        {"empty equipment", cmd::checkequipment, {0, 1}, {}, -1, {}},
        {"equipment out of range", cmd::checkequipment, {41, 1}, {}, 0, {}},
        {"read a spell out of range is 0", cmd::readspell, {0, 4, 0}, {}, 0, {}},
        {"write and read a spell", cmd::writespell, {0, 1, 23, 6}, {}, 0, [] { EXPECT_EQ(spelllists[0][1][23], 6); }},
        {"knows a spell by attack id", cmd::knowsspell, {0, 5}, [] { spelllists[0][3][4] = 6; }, 1, {}},
        {"forget a spell from every list", cmd::forgetspell, {0, 5},
         [] { spelllists[0][0][0] = 6; spelllists[0][2][9] = 6; }, 1,
         [] { EXPECT_EQ(spelllists[0][0][0] + spelllists[0][2][9], 0); }},
        {"forget a spell not known", cmd::forgetspell, {0, 5}, {}, 0, {}},
    });
}

TEST_F(WorldCommands, HeroMovement)
{
    table({
        {"walk right two tiles", cmd::walkhero, {2, 1, 2}, {}, 0, [] {
             EXPECT_EQ(stepx[2], -40);
             EXPECT_EQ(traildir[10], 1);
         }},
        {"walk with a bad direction", cmd::walkhero, {2, 4, 2}, {}, 0, [] { EXPECT_EQ(stepx[2] + stepy[2], 0); }},
        {"walk a hero out of range", cmd::walkhero, {4, 1, 2}, {}, 0, {}},
        {"face |b| mod 4", cmd::setherodirection, {1, -7}, {}, 0, [] { EXPECT_EQ(traildir[5], 3); }},
        {"tile x", cmd::herox, {0}, [] { trailx[0] = 59; }, 2, {}},
        {"pixel y", cmd::heropixely, {3}, [] { traily[15] = 123; }, 123, {}},
        {"all five positions to a tile, clamped to 15", cmd::setheroposition, {3, 4, 1}, {}, 0, [] {
             EXPECT_EQ(trailx[15], 80);
             EXPECT_EQ(traily[15], 20);
             EXPECT_EQ(trailx[14], 40);
         }},
        {"put the leading position", cmd::puthero, {1, 7, 9}, {}, 0, [] {
             EXPECT_EQ(trailx[5], 7);
             EXPECT_EQ(trailx[6], 40);
         }},
        {"height clamps the hero", cmd::setheroz, {9, 12}, {}, 0, [] { EXPECT_EQ(trailz[15], 12); }},
        {"speed clamped to 20", cmd::setherospeed, {0, 50}, {}, 0, [] { EXPECT_EQ(walkspeed[0], 20); }},
        {"frame stored doubled", cmd::setheroframe, {0, 5}, {}, 0, [] { EXPECT_EQ(walkframe[0], 2); }},
        {"frame read back", cmd::heroframe, {0}, [] { walkframe[0] = 3; }, 1, {}},
        {"walking", cmd::heroiswalking, {1}, [] { stepy[1] = -4; }, 1, {}},
        {"wall test: open", cmd::checkherowall, {0, 2}, {}, 1, {}},
        {"wall test: the walled tile", cmd::checkherowall, {0, 1}, [] { trailx[0] = 60; }, 0, {}},
    });
}

TEST_F(WorldCommands, Npcs)
{
    table({
        {"reference 0 is the first visible instance of definition 0", cmd::npcx, {0}, {}, 2, {}},
        {"a reference by instance", cmd::npcy, {-3}, {}, 3, {}},
        {"a free instance names nothing", cmd::npcx, {-10}, {}, 0, {}},
        {"walk", cmd::walknpc, {-1, 0, 3}, {}, 0, [] {
             EXPECT_EQ(npcs[0].stepy, 60);
             EXPECT_EQ(npcs[0].facing, 0);
         }},
        {"face", cmd::setnpcdirection, {-1, 6}, {}, 0, [] { EXPECT_EQ(npcs[0].facing, 2); }},
        {"move to a tile", cmd::setnpcposition, {-3, 1, 4}, {}, 0, [] { EXPECT_EQ(npcs[2].y, 80); }},
        {"frame", cmd::setnpcframe, {-1, 1}, {}, 0, [] { EXPECT_EQ(npcs[0].walk, 2); }},
        {"walking", cmd::npciswalking, {1}, {}, 1, {}},
        {"at rest", cmd::npcatrest, {1}, {}, 0, {}},
        {"wall test from the instance's tile", cmd::checknpcwall, {-1, 1}, {}, 0, {}},
        {"n-th visible instance of a definition", cmd::npcreference, {0, 0}, {}, -1, {}},
        {"the hidden one does not count", cmd::npcreference, {0, 1}, {}, 0, {}},
        {"instances on a tile", cmd::npcattile, {2, 2, -1}, {}, 1, {}},
        {"hidden instances are not on their tile", cmd::npcattile, {3, 3, -1}, {}, 0, {}},
        {"by pixel inside the 20 x 20 cell", cmd::npcatpixel, {99, 79, 0}, [] { npcs[2].x = 80; }, -3, {}},
        {"definition of a reference", cmd::getnpcid, {-2}, {}, 0, {}},
        {"definition of nothing", cmd::getnpcid, {-200}, {}, -1, {}},
        {"visible count", cmd::npccount, {0}, {}, 1, {}},
        {"change the definition", cmd::changenpcid, {-3, 5}, {}, 0, [] { EXPECT_EQ(npcs[2].id, 6); }},
        {"create in the highest free slot", cmd::createnpc, {1, 4, 1, -1}, {}, -300, [] {
             EXPECT_EQ(npcs[299].id, 2);
             EXPECT_EQ(npcs[299].x, 80);
             EXPECT_EQ(npcs[299].facing, 1);
         }},
        {"create over a hidden instance", cmd::createnpc, {3, 0, 0, 0},
         [] { for (int i = 2; i < npcinstances; ++i) npcs[static_cast<size_t>(i)].id = 1; }, -2,
         [] { EXPECT_EQ(npcs[1].id, 4); }},
        {"no slot left", cmd::createnpc, {3, 0, 0, 0},
         [] { for (int i = 0; i < npcinstances; ++i) npcs[static_cast<size_t>(i)].id = 1; }, 0, {}},
        {"destroy", cmd::destroynpc, {-3}, {}, 0, [] { EXPECT_EQ(npcs[2].id, 0); }},
        {"read a definition field by definition", cmd::readnpc, {1, 4}, {}, 7, {}},
        {"read a definition field through an instance", cmd::readnpc, {-3, 4}, {}, 7, {}},
        {"alter a definition through an instance", cmd::alternpc, {-3, 5, 2}, {}, 0,
         [] { EXPECT_EQ(npcdefs[1][5], 2); }},
        {"extra values: odd is the first", cmd::setnpcextra, {-1, 3, 44}, {}, 0, [] {
             EXPECT_EQ(npcs[0].extra1, 44);
             EXPECT_EQ(npcs[0].extra2, 0);
         }},
        {"extra values: even is the second", cmd::getnpcextra, {-1, 0}, [] { npcs[0].extra2 = 5; }, 5, {}},
    });
}

TEST_F(WorldCommands, MapTilesAndWords)
{
    table({
        {"size", cmd::mapwidth, {}, {}, 6, {}},
        {"read layer 0 with two arguments", cmd::readmapblock, {1, 0}, {}, 2, {}},
        {"read clamps onto the map", cmd::readmapblock, {9, 9, 0}, {}, cell(maptiles, 5, 4, 0), {}},
        {"write layer 0 with three arguments", cmd::writemapblock, {1, 1, 300}, {}, 0,
         [] { EXPECT_EQ(cell(maptiles, 1, 1, 0), 255); }},
        {"write layer 2", cmd::writemapblock, {1, 1, 9, 5}, {}, 0, [] {
             EXPECT_EQ(cell(maptiles, 1, 1, 2), 9);
             EXPECT_EQ(cell(maptiles, 1, 1, 0), (7 % 7) + 1);
         }},
        {"read passability", cmd::readpassblock, {3, 2}, {}, 15, {}},
        {"write passability", cmd::writepassblock, {0, 4, 16}, {}, 0, [] { EXPECT_EQ(pass(0, 4), 16); }},
        {"passability off the map", cmd::writepassblock, {6, 0, 16}, {}, 0, [] { EXPECT_EQ(pass(0, 1), 0); }},
        {"animation offset wraps at 160", cmd::settileanimationoffset, {1, 170}, {}, 0,
         [] { EXPECT_EQ(tileanimstate[0][1], 10); }},
        {"a plain tile shows itself", cmd::animatedtile, {42}, {}, 42, {}},
        {"an animated tile shows its pattern's offset", cmd::animatedtile, {160 + 48 + 3},
         [] { tileanimstate[0][1] = 5; }, 8, {}},
        {"map header word", cmd::readmapword, {7}, {}, 4, {}},
        {"write a map header word", cmd::writemapword, {8, 12}, {}, 0, [] { EXPECT_EQ(gmap[8], 12); }},
        {"map header word out of range", cmd::writemapword, {20, 12}, {}, 0, {}},
        {"current map", cmd::currentmap, {}, {}, 3, {}},
        {"resuming encounters draws a new countdown", cmd::resumeencounters, {},
         [] { gen[genword::suspend] = 1 << suspendbit::randomenemies; }, 0, [] {
             EXPECT_EQ(gen[genword::suspend], 0);
             EXPECT_GE(walk.encountercountdown, 40);
         }},
    });
}

// Joining, equipment and spells read the hero and item records: hero 0 may
// learn attack 4 (stored 5) at level 3 in list 1, position 2; item 2 is a
// sword (+5 attack, battle attack 9, picture 3/4) that hero 0 may hold in
// place 1; item 3 is armour (+50 HP) in place 2; item 1 is the default weapon.
TEST_F(WorldCommands, JoiningEquipmentAndSpells)
{
    std::vector<int32_t> hero(318, 0), none(100, 0), fist(100, 0), sword(100, 0), armour(100, 0);
    hero[0] = 3, hero[1] = 'A', hero[2] = 'd', hero[3] = 'a';
    hero[22] = 1;                     // default weapon: item 1
    hero[23] = 10, hero[24] = 999;    // HP
    hero[47 + 48 + 4] = 5, hero[48 + 48 + 4] = 3;
    sword[48] = 9, sword[49] = 1, sword[52] = 3, sword[53] = 4, sword[56] = 5, sword[66] = 1;
    armour[49] = 2, armour[54] = 50;
    fist[56] = 1;
    files = [&] {
        writefile("test.dt0", wordrecordfile({hero, hero, hero}, 318));
        writefile("test.itm", wordrecordfile({none, fist, sword, armour}, 100));
    };

    table({
        {"join into the lowest empty slot", cmd::addhero, {0}, {}, 0, [] {
             EXPECT_EQ(partyslots[1], 1);
             EXPECT_EQ(heronames[1], "Ada");
         }},
        {"no room in slots 0..37, even with 38..40 free", cmd::addhero, {0},
         [] { for (int s = 0; s < 38; ++s) partyslots[static_cast<size_t>(s)] = 1; }, 0,
         [] { EXPECT_EQ(partyslots[38], 0); }},
        {"equip a sword: bonuses, picture and battle attack", cmd::forceequip, {0, 1, 2},
         [] { herostats[0].cur[16] = 2; equipment[0][0] = 2; herostats[0].cur[2] = herostats[0].max[2] = 11; }, 0, [] {
             EXPECT_EQ(equipment[0][0], 3);
             EXPECT_EQ(herostats[0].cur[2], 15);   // 11 - 1 for the fist, + 5
             EXPECT_EQ(herostats[0].max[2], 15);
             EXPECT_EQ(herostats[0].cur[13], 3);
             EXPECT_EQ(herostats[0].max[13], 4);
             EXPECT_EQ(battlemenus[0][0], 9);
             EXPECT_EQ(countitem(1), 0) << "the default weapon is no inventory item";
         }},
        {"a capped statistic", cmd::forceequip, {0, 3, 3}, [] { gen[65] = 55; }, 0, [] {
             EXPECT_EQ(herostats[0].cur[0], 55);
             EXPECT_EQ(equipment[0][2], 4);
         }},
        {"unequipping the weapon leaves the default weapon", cmd::unequip, {0, 1},
         [] { herostats[0].cur[16] = 2; equipment[0][0] = 3; herostats[0].cur[2] = herostats[0].max[2] = 20; }, 0, [] {
             EXPECT_EQ(equipment[0][0], 2);
             EXPECT_EQ(herostats[0].cur[2], 16);
             EXPECT_EQ(countitem(2), 1);
         }},
        {"a new default weapon replaces the old one in hand", cmd::setdefaultweapon, {0, 2},
         [] { herostats[0].cur[16] = 2; equipment[0][0] = 2; herostats[0].cur[2] = herostats[0].max[2] = 11; }, 0, [] {
             EXPECT_EQ(equipment[0][0], 3);
             EXPECT_EQ(herostats[0].cur[16], 3);
             EXPECT_EQ(herostats[0].cur[2], 15);
         }},
        {"where an item goes", cmd::equipwhere, {0, 2}, {}, 1, {}},
        {"an item the hero may not hold", cmd::equipwhere, {2, 2}, {}, 0, {}},
        {"can learn: the pair is in the table", cmd::canlearnspell, {0, 5, 3}, {}, 1,
         [] { EXPECT_EQ(spelllists[0][1][2], 0); }},
        {"teach fills the empty position", cmd::teachspell, {0, 5, 3}, {}, 1, [] { EXPECT_EQ(spelllists[0][1][2], 5); }},
        {"teach a known position", cmd::teachspell, {0, 5, 3}, [] { spelllists[0][1][2] = 5; }, 0, {}},
        {"teach a pair not in the table", cmd::teachspell, {0, 5, 4}, {}, 0, {}},
        {"set a level: the levels gained, experience and the spell learnt", cmd::setherolevel, {0, 5}, {}, 0, [] {
             EXPECT_EQ(herostats[0].cur[12], 5);
             EXPECT_EQ(herostats[0].max[12], 5);
             EXPECT_EQ(heroexp[0][1], experiencefornextlevel(5));
             EXPECT_EQ(spelllists[0][1][2], 5);
             EXPECT_GT(herostats[0].max[0], 10);
         }},
        {"the spell the last level-gain step taught", cmd::spelllearnt, {0, 0},
         [this] { run(cmd::setherolevel, {0, 5}); }, 4, {}},
        {"how many it taught", cmd::spelllearnt, {0, -1}, [this] { run(cmd::setherolevel, {0, 5}); }, 1, {}},
        {"no second one", cmd::spelllearnt, {0, 1}, [this] { run(cmd::setherolevel, {0, 5}); }, -1, {}},
        {"experience shared by the living active heroes", cmd::giveexperience, {-1, 100},
         [] { heroexp[0][1] = heroexp[2][1] = heroexp[5][1] = 30; partyslots[2] = 1; }, 0, [] {
             EXPECT_EQ(heroexp[0][0], 20);
             EXPECT_EQ(heroexp[2][0], 20);
             EXPECT_EQ(herostats[0].cur[12], 1);
             EXPECT_EQ(heroexp[5][0], 0) << "the reserve gets none";
         }},
    });
}

// Formations are changed in the game's lump; enemies in the working copy
// that battles read.
TEST_F(WorldCommands, FormationAndEnemyRecords)
{
    std::vector<int32_t> formation(40, 0), enemy(160, 0);
    formation[33] = -2;
    enemy[159] = 700;
    writefile("test.for", wordrecordfile({formation, formation}, 40));
    writefile("dt1.tmp", wordrecordfile({enemy, enemy, enemy}, 160));
    gen[37] = 2;
    gen[36] = 1;
    gen[172] = 4;
    EXPECT_EQ(run(cmd::readformationsong, {1}), -2);
    EXPECT_EQ(run(cmd::readformationsong, {2}), -1);
    run(cmd::setformationbackdrop, {1, 4});
    run(cmd::setformationbackdrop, {0, 5});   // past general data word 172
    EXPECT_EQ(run(cmd::readenemydata, {9, 500}), 700) << "enemy and word clamped";
    run(cmd::writeenemydata, {1, 3, 0x12345});
    EXPECT_EQ(run(cmd::readenemydata, {1, 3}), 0x2345);
    run(cmd::writeenemydata, {1, 4, 0xFFFF});
    EXPECT_EQ(run(cmd::readenemydata, {1, 4}), -1);
    std::vector<int32_t> back(40);
    ASSERT_TRUE(readrecord(back.data(), 40, (dir / "test.for").string(), 40, 1));
    EXPECT_EQ(back[32], 4);
    ASSERT_TRUE(readrecord(back.data(), 40, (dir / "test.for").string(), 40, 0));
    EXPECT_EQ(back[32], 0);
}

TEST_F(WorldCommands, PositionsPicturesAndFrames)
{
    auto pictures = [] {
        herostats[2].cur[statword::walkpicture] = 4;
        herostats[2].max[statword::walkpicture] = 6;
    };
    table({
        {"hero y tile", cmd::heroy, {0}, [] { traily[0] = 59; }, 2, {}},
        {"hero x pixel", cmd::heropixelx, {2}, [] { trailx[10] = 77; }, 77, {}},
        {"hero direction", cmd::herodirection, {1}, [] { traildir[5] = 3; }, 3, {}},
        {"battle picture", cmd::getheropicture, {2, 0}, pictures, 4, {}},
        {"walking picture", cmd::getheropicture, {2, 1}, pictures, 6, {}},
        {"picture kind clamped to walking", cmd::getheropicture, {2, 5}, pictures, 6, {}},
        {"money", cmd::partymoney, {}, [] { gold = 55; }, 55, {}},
        {"NPC direction", cmd::npcdirection, {-3}, {}, 3, {}},
        {"NPC x pixel", cmd::npcpixelx, {-3}, {}, 80, {}},
        {"NPC y pixel through its definition", cmd::npcpixely, {1}, {}, 60, {}},
        {"put an NPC at a pixel", cmd::putnpc, {-1, 7, -9}, {}, 0, [] {
             EXPECT_EQ(npcs[0].x, 7);
             EXPECT_EQ(npcs[0].y, -9);
         }},
        {"NPC frame", cmd::npcframe, {-1}, [] { npcs[0].walk = 2; }, 1, {}},
        {"map height", cmd::mapheight, {}, {}, 5, {}},
        {"animation offset", cmd::gettileanimationoffset, {1}, [] { tileanimstate[0][1] = 7; }, 7, {}},
        {"play-time days", cmd::days, {}, [] { gen[51] = 3; }, 3, {}},
        {"play-time hours", cmd::hours, {}, [] { gen[52] = 23; }, 23, {}},
        {"play-time minutes", cmd::minutes, {}, [] { gen[53] = 59; }, 59, {}},
    });
}

TEST_F(WorldCommands, Camera)
{
    auto mode = [](int m, std::vector<int32_t> words) {
        EXPECT_EQ(gen[genword::cameramode], m);
        for (size_t i = 0; i < words.size(); ++i) EXPECT_EQ(gen[genword::cameraarg1 + static_cast<int>(i)], words[i]) << i;
    };
    table({
        {"follow an NPC instance", cmd::camerafollowsnpc, {-3}, {}, 0, [&] { mode(cameramode::npc, {2}); }},
        {"reference 0: the first visible instance of definition 0", cmd::camerafollowsnpc, {0},
         [] { gen[genword::cameraarg1] = 9; }, 0, [&] { mode(cameramode::npc, {0}); }},
        {"pan: 20 / speed steps for each tile", cmd::pancamera, {1, 3, 7}, {}, 0, [&] { mode(cameramode::pan, {1, 9, 7}); }},
        {"pan with a wild direction, negative tiles and speed", cmd::pancamera, {9, -2, -5}, {}, 0,
         [&] { mode(cameramode::pan, {3, 0, 0}); }},
        {"pan one tile at two pixels a step", cmd::pancamera, {0, 1, 2}, {}, 0, [&] { mode(cameramode::pan, {0, 10, 2}); }},
        {"put the camera", cmd::putcamera, {33, -4}, [] { gen[genword::cameramode] = cameramode::pan; }, 0, [&] {
             mode(cameramode::still, {});
             EXPECT_EQ(camerax, 33);
             EXPECT_EQ(cameray, -4);
         }},
        {"camera x", cmd::cameraxpixel, {}, [] { camerax = 120; }, 120, {}},
        {"camera y", cmd::cameraypixel, {}, [] { cameray = -7; }, -7, {}},
    });
}

TEST_F(WorldCommands, BackdropsAndTheTextBoxOnScreen)
{
    table({
        {"word 50 holds the backdrop + 1", cmd::showbackdrop, {2}, [] { gen[100] = 5; }, 0,
         [] { EXPECT_EQ(gen[genword::fullscreenpic], 3); }},
        {"a backdrop past general data word 100", cmd::showbackdrop, {9}, [] { gen[100] = 5; }, 0,
         [] { EXPECT_EQ(gen[genword::fullscreenpic], 5); }},
        {"backdrop -1 is none", cmd::showbackdrop, {-1}, [] { gen[100] = 5; gen[genword::fullscreenpic] = 2; }, 0,
         [] { EXPECT_EQ(gen[genword::fullscreenpic], 0); }},
        {"hide the backdrop", cmd::hidebackdrop, {}, [] { gen[genword::fullscreenpic] = 3; }, 0,
         [] { EXPECT_EQ(gen[genword::fullscreenpic], 0); }},
        {"advance the box on screen: it ends", cmd::advancetextbox, {}, [] { walk.box.showing = 1; }, 0,
         [] { EXPECT_EQ(walk.box.showing, 0); }},
        {"advance with no box: nothing", cmd::advancetextbox, {}, {}, 0, [] { EXPECT_EQ(walk.box.showing, 0); }},
    });
}

// Tileset 0 is all colour 1, tileset 1 all colour 2.
TEST_F(WorldCommands, LoadTileset)
{
    files = [this] {
        Bytes pages(2 * 64000, 1);
        std::fill(pages.begin() + 64000, pages.end(), 2);
        writefile("test.til", pages);
    };
    auto mapown = [] {
        gmap[mapword::tileset] = 1;
        tileanimstate[0][1] = 5;
        tileanimstate[1][0] = 3;
    };
    table({
        {"below 0: the map's own tileset, animation reset", cmd::loadtileset, {-1}, mapown, 0, [] {
             EXPECT_EQ(readpixel(0, 0, 3), 2);
             EXPECT_EQ(readpixel(319, 199, 3), 2);
             EXPECT_EQ(tileanimstate[0][1] + tileanimstate[1][0], 0);
         }},
        {"a tileset by number", cmd::loadtileset, {0}, mapown, 0, [] { EXPECT_EQ(readpixel(5, 5, 3), 1); }},
    });
}

TEST_F(WorldCommands, SuspendFlagsSetAndClearTheirBits)
{
    struct Pair {
        int32_t set, clear;
        int bit;
    };
    const Pair pairs[] = {
        {cmd::suspendnpcs, cmd::resumenpcs, 0},           {cmd::suspendplayer, cmd::resumeplayer, 1},
        {cmd::suspendobstruction, cmd::resumeobstruction, 2}, {cmd::suspendherowalls, cmd::resumeherowalls, 3},
        {cmd::suspendnpcwalls, cmd::resumenpcwalls, 4},   {cmd::suspendcaterpillar, cmd::resumecaterpillar, 5},
        {cmd::suspendtrail, cmd::resumetrail, 5},         {cmd::suspendrandomenemies, cmd::resumerandomenemies, 6},
        {cmd::suspendencounters, cmd::resumeencounters, 6}, {cmd::suspendboxadvance, cmd::resumeboxadvance, 7},
        {cmd::suspendoverlay, cmd::resumeoverlay, 8},     {cmd::suspendmapmusic, cmd::resumemapmusic, 9},
    };
    for (const Pair& p : pairs) {
        SCOPED_TRACE(p.set);
        gen[genword::suspend] = 0;
        run(p.set, {});
        EXPECT_EQ(gen[genword::suspend], 1 << p.bit);
        gen[genword::suspend] = 0x3FF;
        run(p.clear, {});
        EXPECT_EQ(gen[genword::suspend], 0x3FF & ~(1 << p.bit));
    }
}

TEST_F(WorldCommands, ResumingTheTrailSpreadsItEvenly)
{
    for (int32_t id : {cmd::resumecaterpillar, cmd::resumetrail}) {
        SCOPED_TRACE(id);
        trailx.fill(0);
        trailx[0] = 100;
        trailx[5] = 20;
        traildir[0] = 1;
        run(id, {});
        EXPECT_EQ((std::vector<int32_t>{trailx[1], trailx[2], trailx[3], trailx[4]}), (std::vector<int32_t>{80, 60, 40, 20 + 0}));
        EXPECT_EQ(traildir[3], 1);
    }
}

TEST_F(WorldCommands, RenameOpensTheNamingScreenForAnOccupiedSlot)
{
    static int named;
    named = -1;
    void (*const screen)(int) = openrenamescreen;
    openrenamescreen = [](int slot) { named = slot; };
    run(cmd::renamehero, {5});
    EXPECT_EQ(named, 5);
    named = -1;
    run(cmd::renamehero, {1});   // empty slot
    EXPECT_EQ(named, -1);
    openrenamescreen = nullptr;   // a build with no naming screen: nothing, and no crash
    run(cmd::renamehero, {0});
    openrenamescreen = screen;
}

TEST_F(WorldCommands, UseNpcLeavesARequestAndWaitsATick)
{
    install("(script 1 s () (usenpc -3) (setnpcframe -3 1))");
    ScriptTest::run(1);
    EXPECT_TRUE(scriptrequests.usenpc);
    EXPECT_EQ(scriptrequests.npcref, -3);
    EXPECT_EQ(npcs[2].walk, 0) << "the script goes on only after the main loop's turn";
    scriptrequests = ScriptRequests{};
    interpreterstep();
    EXPECT_EQ(npcs[2].walk, 2);
}

// Arguments a command will not take: it does nothing, returns what it
// returns on failure, and leaves one line in the debug log.
TEST_F(WorldCommands, RefusedArgumentsLeaveOneLogLine)
{
    auto nothingmoved = [] {
        EXPECT_EQ(partyslots[0], 1);
        EXPECT_EQ(partyslots[2], 3);
        EXPECT_EQ(partyslots[5], 2);
    };
    table({
        {"hero by a slot out of range", cmd::herobyslot, {41}, {}, -1, {}, "herobyslot"},
        {"a negative hero joins nobody", cmd::addhero, {-1}, {}, 0, {}, "addhero"},
        {"delete a hero not in the roster", cmd::deletehero, {7}, {}, 0, nothingmoved, "deletehero"},
        {"delete the only hero", cmd::deletehero, {0}, [] { partyslots[2] = partyslots[5] = 0; }, 0,
         [] { EXPECT_EQ(partyslots[0], 1); }, "only hero"},
        {"swap out a hero not in the roster", cmd::swapouthero, {9}, {}, 0, nothingmoved, "swapouthero"},
        {"swap out a locked hero", cmd::swapouthero, {0}, [] { setbit(lockedslots, 0, 0, true); }, 0, nothingmoved, "locked"},
        {"swap in a hero not in the roster", cmd::swapinhero, {9}, {}, 0, nothingmoved, "swapinhero"},
        {"swap in an active hero", cmd::swapinhero, {2}, {}, 0, nothingmoved, "already"},
        {"swap in with the active party full", cmd::swapinhero, {1}, [] { partyslots[1] = partyslots[3] = 5; }, 0,
         [] { EXPECT_EQ(partyslots[5], 2); }, "full"},
        {"lock a hero not in the roster", cmd::lockhero, {9}, {}, 0, [] { EXPECT_EQ(lockedslots[0], 0); }, "lockhero"},
        {"unlock a hero not in the roster", cmd::unlockhero, {9}, {}, 0, {}, "unlockhero"},
        {"rename a slot out of range", cmd::renamehero, {41}, {}, 0, {}, "renamehero"},
        {"rename an empty slot", cmd::renamehero, {1}, {}, 0, {}, "empty"},
        {"read a spell list out of range", cmd::readspell, {0, 4, 0}, {}, 0, {}, "readspell"},
        {"read a spell position out of range", cmd::readspell, {0, 0, 24}, {}, 0, {}, "readspell"},
        {"write a negative spell", cmd::writespell, {0, 0, 0, -1}, {}, 0, [] { EXPECT_EQ(spelllists[0][0][0], 0); }, "writespell"},
        {"write a spell position out of range", cmd::writespell, {0, 0, -1, 3}, {}, 0, {}, "writespell"},
        {"can learn spell 0", cmd::canlearnspell, {0, 0, 0}, {}, 0, {}, "canlearnspell"},
        {"picture of a slot out of range", cmd::getheropicture, {41, 0}, {}, 0, {}, "getheropicture"},
        {"default weapon out of range", cmd::getdefaultweapon, {-1}, {}, 0, {}, "getdefaultweapon"},
        {"where an item goes for an empty slot", cmd::equipwhere, {1, 0}, {}, 0, {}, "equipwhere"},
        {"walk a hero out of range", cmd::walkhero, {4, 1, 2}, {}, 0, {}, "walkhero"},
        {"walk in no direction", cmd::walkhero, {0, 4, 1}, {}, 0, [] { EXPECT_EQ(stepx[0] + stepy[0], 0); }, "walkhero"},
        {"direction of a hero out of range", cmd::herodirection, {-1}, {}, 0, {}, "herodirection"},
        {"hero y out of range", cmd::heroy, {4}, {}, 0, {}, "heroy"},
        {"speed of a hero out of range", cmd::setherospeed, {5, 1}, {}, 0, [] { EXPECT_EQ(walkspeed[3], 4); }, "setherospeed"},
        {"direction of a free NPC slot", cmd::npcdirection, {-10}, {}, 0, {}, "npcdirection"},
        {"pixel of a reference past the instances", cmd::npcpixelx, {-301}, {}, 0, {}, "npcpixelx"},
        {"put a definition past 35", cmd::putnpc, {36, 0, 0}, {}, 0, {}, "putnpc"},
        {"frame of nothing", cmd::npcframe, {-10}, {}, 0, {}, "npcframe"},
        {"walk an NPC in no direction", cmd::walknpc, {-1, 5, 1}, {}, 0, [] { EXPECT_EQ(npcs[0].stepx, 0); }, "walknpc"},
        {"n-th instance of definition 36", cmd::npcreference, {36, 0}, {}, 0, {}, "npcreference"},
        {"create definition 36", cmd::createnpc, {36, 0, 0, 0}, {}, 0, [] { EXPECT_EQ(npcs[299].id, 0); }, "createnpc"},
        {"change to definition 36", cmd::changenpcid, {-1, 36}, {}, 0, [] { EXPECT_EQ(npcs[0].id, 1); }, "changenpcid"},
        {"follow no NPC", cmd::camerafollowsnpc, {-10}, [] { gen[genword::cameramode] = cameramode::trail; }, 0,
         [] { EXPECT_EQ(gen[genword::cameramode], cameramode::trail); }, "camerafollowsnpc"},
        {"passability off the map", cmd::readpassblock, {6, 0}, {}, 0, {}, "readpassblock"},
        {"animation pattern 2", cmd::gettileanimationoffset, {2}, {}, 0, {}, "gettileanimationoffset"},
        {"tile 256", cmd::animatedtile, {256}, {}, 0, {}, "animatedtile"},
        {"map word 20", cmd::readmapword, {20}, {}, 0, {}, "readmapword"},
        {"formation past general data word 37", cmd::readformationsong, {5}, {}, -1, {}, "readformationsong"},
        {"fight a formation past general data word 37", cmd::fightformation, {5}, {}, -1,
         [] { EXPECT_EQ(scriptrequests.battle, -1); }, "fightformation"},
        {"wait for hero 4", cmd::waitforhero, {4}, {}, 0, {}, "waitforhero"},
        {"wait for NPC reference 36", cmd::waitfornpc, {36}, {}, 0, {}, "waitfornpc"},
        {"set the fixed tag 1", cmd::settag, {1, 1}, [] { settag(1, false); }, 0, [] { EXPECT_FALSE(readtag(1)); }, "settag"},
        {"negative money", cmd::setmoney, {-5}, [] { gold = 9; }, 0, [] { EXPECT_EQ(gold, 9); }, "setmoney"},
        {"general data word 105", cmd::readgeneral, {105}, {}, 0, {}, "readgeneral"},
        {"general data word -1", cmd::writegeneral, {-1, 3}, {}, 0, {}, "writegeneral"},
        {"timer 16", cmd::settimer, {16, 5}, {}, 0, {}, "settimer"},
        {"stop timer 16", cmd::stoptimer, {16}, {}, 0, {}, "stoptimer"},
        {"read timer -1", cmd::readtimer, {-1}, {}, 0, {}, "readtimer"},
        {"get no items", cmd::getitem, {3, 0}, {}, 0, [] { EXPECT_EQ(countitem(3), 0); }, "getitem"},
        {"delete a negative count", cmd::deleteitem, {3, -2}, [] { additem(3, 2); }, 0, [] { EXPECT_EQ(countitem(3), 2); },
         "deleteitem"},
        {"a key or joystick code past 147", cmd::keyispressed, {148}, {}, 0, {}, "command 235"},
        {"whether an uncounted effect plays", cmd::soundisplaying, {1}, {}, 0, {}, "command 236"},
    });
}

} // namespace
