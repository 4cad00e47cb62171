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

#include <functional>

namespace {

// One command call with its expectations. The functions before and after may be left empty, and
// result is 0 for a command that sets none. The length of args matters as well as its values,
// since several commands change their meaning with the number of arguments.
struct Row {
    const char* what;
    int32_t id;
    std::vector<int32_t> args;
    std::function<void()> before;
    int32_t result;
    std::function<void()> after;
};

// Reads one tile from the packed map: word 0 is the width, word 1 the height, then two cells to a
// word with the even cell in the low byte. On the 6 x 5 map, cell (1, 1) of layer 2 is number (2 *
// 5 + 1) * 6 + 1 = 67, the high byte of word 2 + 33 = 35.
int cell(const std::array<int32_t, 48003>& g, int x, int y, int layer)
{
    int i = (layer * g[1] + y) * g[0] + x;
    return (g[2 + i / 2] >> (8 * (i & 1))) & 255;
}
// Same packing as cell() with a single layer. Tile (3, 2) is number 15, so it is the high byte of
// word 9, the one SetUp() fills with 15.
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
        // The tests index gen as far as word 172, so it must be at least that long.
        gen.resize(199);
        resetwalkabout();
        maptiles.fill(0);
        mappass.fill(0);
        maptiles[0] = mappass[0] = 6;
        maptiles[1] = mappass[1] = 5;
        // Numbers the 30 cells of layer 0 and the first 15 of layer 1 with 1..7 in turn, so that a
        // read from the wrong cell tends to show. Cell (1, 0) holds 2.
        for (int i = 0; i < 45; ++i) maptiles[2 + i / 2] |= ((i % 7) + 1) << (8 * (i & 1));
        mappass[2 + (2 * 6 + 3) / 2] = 15 << 8;   // walls all round tile (3, 2)
        // Slots hold the hero number plus 1, and 0 is an empty slot. Slots 0..3 are the active
        // party and 4..40 the reserve.
        partyslots[0] = 1;
        partyslots[2] = 3;
        partyslots[5] = 2;
        heronames = {"Mira", "", "Cato", "", "", "Bram"};
        // Hit points are 10, 30 and 60 for slots 0, 2 and 5, so a row can tell whose statistics a
        // swap has moved.
        for (int s : {0, 2, 5}) herostats[static_cast<size_t>(s)].cur[statword::hp] = 10 * (s + 1);
        // Each active hero owns five trail entries, the leading one at 5 times the slot. 40 pixels
        // is tile 2, at 20 pixels to a tile.
        trailx.fill(40);
        traily.fill(40);
        traildir.fill(2);
        walkspeed.fill(4);
        // An instance's id is its definition plus 1, negated while it is hidden; 0 marks a free
        // instance.
        npcs[0].x = 40, npcs[0].y = 40, npcs[0].id = 1;
        npcs[1].x = 60, npcs[1].y = 60, npcs[1].id = -1;
        // Steps still to walk are counted in pixels and are positive to the left and upwards, so
        // 20 means one tile left.
        npcs[2].x = 80, npcs[2].y = 60, npcs[2].id = 2, npcs[2].stepx = 20, npcs[2].facing = 3;
        npcdefs[1][npcword::textbox] = 7;
        gmap[mapword::autorun] = 4;
        walk.currentmap = 3;
    }
    int32_t run(int32_t id, const std::vector<int32_t>& args)
    {
        // A command that reads an argument it was not given gets 99 here, which shows up in rows
        // that leave an argument out.
        commandargs.fill(99);   // whatever an earlier command left there
        for (size_t i = 0; i < args.size(); ++i) commandargs[i] = args[i];
        currentargc = static_cast<int32_t>(args.size());
        // Cleared so that a command without a result gives 0 and not the value of the call before.
        resultregister = 0;
        runcommand(id);
        return resultregister;
    }
    // Written again for every row: each row starts from a fresh directory.
    std::function<void()> files;
    // Runs each row in a new world. The test framework has already called SetUp() once, so every
    // round tears down first, and the framework's own TearDown() closes the last round. Files are
    // written before the row's own changes, because the new directory is empty.
    void table(const std::vector<Row>& rows)
    {
        for (const Row& r : rows) {
            SCOPED_TRACE(r.what);
            TearDown();
            SetUp();
            if (files) files();
            if (r.before) r.before();
            EXPECT_EQ(run(r.id, r.args), r.result);
            if (r.after) r.after();
        }
    }
};

TEST_F(WorldCommands, PartyAndRoster)
{
    // With two of four active slots taken there is room for 2. Ranks count occupied slots only, so
    // Cato in slot 2 has rank 1. The last hero left cannot be deleted. A level query for slot -3
    // is clamped to slot 0.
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
             // Bram moves from reserve slot 5 with his name, so the active party is never left
             // empty while the reserve has someone.
             EXPECT_EQ(partyslots[0], 2);
             EXPECT_EQ(heronames[0], "Bram");
             EXPECT_EQ(partyslots[5], 0);
         }},
        {"swap out goes to the highest empty reserve slot", cmd::swapouthero, {2}, {}, 0, [] {
             EXPECT_EQ(partyslots[2], 0);
             // 40 is the last reserve slot. The value 3 is Cato's number plus 1, and his 30 hit
             // points and name must arrive with him.
             EXPECT_EQ(partyslots[40], 3);
             EXPECT_EQ(herostats[40].cur[statword::hp], 30);
             EXPECT_EQ(heronames[40], "Cato");
         }},
        {"a locked hero stays", cmd::swapouthero, {2}, [] { setbit(lockedslots, 0, 2, true); }, 0,
         [] { EXPECT_EQ(partyslots[2], 3); }},
        {"swap in takes the first empty active slot", cmd::swapinhero, {1}, {}, 0, [] {
             // Slot 0 is taken, so slot 1 is the first free one. Bram's 60 hit points show that
             // the statistics moved along with the slot.
             EXPECT_EQ(partyslots[1], 2);
             EXPECT_EQ(partyslots[5], 0);
             EXPECT_EQ(herostats[1].cur[statword::hp], 60);
         }},
        {"swap by position moves the lock bit too", cmd::swapbyposition, {0, 45},
         [] { setbit(lockedslots, 0, 0, true); }, 0, [] {
             // Position 45 is clamped to 40, the last slot. Slot 40 was empty, so the exchange
             // leaves slot 0 empty, and its lock bit goes with the hero.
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
    // Block 0 is the current value and 1 the maximum; the read of (-4, 20, 7) is clamped to slot
    // 0, word 13, block 1. Pictures and palettes use the same two blocks for the battle and
    // walking kinds, words 14 and 15 of the maximum block being the walking ones. Equipment,
    // default weapon and spells are stored plus 1, so a stored 12 reads as item 11, an empty place
    // as -1, and attack 5 is looked for as 6. The two out-of-range forms differ: a bad slot
    // answers 0, an empty place -1.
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
    // Several rows depend on rounding or clamping: direction -7 becomes 7 mod 4 = 3, pixel 59 is
    // tile 59 / 20 = 2, and hero 9 is clamped to 3, whose leading trail entry is 15. Walk frames
    // are stored doubled, so a stored 3 reads back as 1. In the wall tests 1 means the way is open
    // and 0 that it is blocked.
    table({
        {"walk right two tiles", cmd::walkhero, {2, 1, 2}, {}, 0, [] {
             // Two tiles to the right are 2 * 20 pixels, negative because right is the negative
             // direction. The facing goes into entry 2 * 5 = 10, the hero's leading one.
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
             // Entry 14 is the last one of hero 2 and must stay where it was.
             EXPECT_EQ(trailx[14], 40);
         }},
        {"put the leading position", cmd::puthero, {1, 7, 9}, {}, 0, [] {
             EXPECT_EQ(trailx[5], 7);
             // Only the leading entry is put; the next one of the same hero keeps its place,
             // unlike with setheroposition.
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
    // A reference of 0 or more names a definition and finds its first visible instance; a negative
    // one names an instance as -1 minus its number, so -3 is instance 2 and -300 is instance 299.
    // Hidden instances are left out of counts and tile searches but can still be reached by a
    // negative reference, as -2 shows. A cell covers 20 pixels from the instance's corner, so (99,
    // 79) is still inside the one at (80, 60).
    table({
        {"reference 0 is the first visible instance of definition 0", cmd::npcx, {0}, {}, 2, {}},
        {"a reference by instance", cmd::npcy, {-3}, {}, 3, {}},
        {"a free instance names nothing", cmd::npcx, {-10}, {}, 0, {}},
        {"walk", cmd::walknpc, {-1, 0, 3}, {}, 0, [] {
             // Three tiles up are 3 * 20 = 60 pixels, and direction 0 is up.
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
             // Free instances are taken from the top, so the first new one is 299. Its id is
             // definition 1 plus 1, tile 4 is pixel 80, and direction -1 is stored as 1. A hidden
             // instance is reused only when no free one is left, and with neither the command
             // answers 0.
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
             // Index 3 is odd and selects extra1, so extra2 must stay 0.
             EXPECT_EQ(npcs[0].extra2, 0);
         }},
        {"extra values: even is the second", cmd::getnpcextra, {-1, 0}, [] { npcs[0].extra2 = 5; }, 5, {}},
    });
}

TEST_F(WorldCommands, MapTilesAndWords)
{
    // With two arguments a read takes layer 0, and with three a write does. The value 300 is
    // clamped to 255. Column 6 is off the map, but without a check it would land on cell 6, which
    // is (0, 1), so that cell is inspected. Tiles from 160 up are animated, 48 to a pattern: 160 +
    // 48 + 3 is tile 3 of the second pattern, and an offset of 5 makes it 8.
    table({
        {"size", cmd::mapwidth, {}, {}, 6, {}},
        {"read layer 0 with two arguments", cmd::readmapblock, {1, 0}, {}, 2, {}},
        {"read clamps onto the map", cmd::readmapblock, {9, 9, 0}, {}, cell(maptiles, 5, 4, 0), {}},
        {"write layer 0 with three arguments", cmd::writemapblock, {1, 1, 300}, {}, 0,
         [] { EXPECT_EQ(cell(maptiles, 1, 1, 0), 255); }},
        {"write layer 2", cmd::writemapblock, {1, 1, 9, 5}, {}, 0, [] {
             // The fourth argument, 5, is clamped to layer 2. Layer 0 keeps cell 7's starting
             // value, 7 % 7 + 1 = 1.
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
             // Only the suspend bit for random enemies was set, so clearing it leaves the whole
             // word at 0.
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
    // A list takes 24 pairs of attack and level, 48 words, starting at word 47. List 1, position 2
    // is therefore 47 + 48 + 2 * 2 = 99, with the level in the word after it.
    hero[47 + 48 + 4] = 5, hero[48 + 48 + 4] = 3;
    // Word 49 is the place the item goes in, and bonuses start at word 54 in the order of the
    // statistics, so word 56 raises statistic 2. Bit 0 of word 66 lets hero 0 hold the sword; hero
    // 2 has no bit there and is refused.
    sword[48] = 9, sword[49] = 1, sword[52] = 3, sword[53] = 4, sword[56] = 5, sword[66] = 1;
    armour[49] = 2, armour[54] = 50;
    fist[56] = 1;
    // The records are captured by reference, which holds because table() runs inside this test
    // while they still exist.
    files = [&] {
        writefile("test.dt0", wordrecordfile({hero, hero, hero}, 318));
        writefile("test.itm", wordrecordfile({none, fist, sword, armour}, 100));
    };

    // Items in hand and default weapons are stored plus 1, so 2 is the fist and 3 the sword.
    // Places count from 1 in the commands and from 0 in the equipment array. The spell queries
    // look at what the last level change taught, so those rows first call setherolevel through
    // run(), and the second run() refills the arguments.
    table({
        {"join into the lowest empty slot", cmd::addhero, {0}, {}, 0, [] {
             // Slot 1 is the lowest empty one, and the name comes from the hero record.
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
             // The armour would bring 10 hit points to 60, but general data word 65 caps them at
             // 55.
             EXPECT_EQ(herostats[0].cur[0], 55);
             EXPECT_EQ(equipment[0][2], 4);
         }},
        {"unequipping the weapon leaves the default weapon", cmd::unequip, {0, 1},
         [] { herostats[0].cur[16] = 2; equipment[0][0] = 3; herostats[0].cur[2] = herostats[0].max[2] = 20; }, 0, [] {
             // Taking off the sword removes its 5 and puts back the fist's 1: 20 - 5 + 1 = 16. The
             // sword goes into the inventory, so countitem(2) is 1.
             EXPECT_EQ(equipment[0][0], 2);
             EXPECT_EQ(herostats[0].cur[2], 16);
             EXPECT_EQ(countitem(2), 1);
         }},
        {"a new default weapon replaces the old one in hand", cmd::setdefaultweapon, {0, 2},
         [] { herostats[0].cur[16] = 2; equipment[0][0] = 2; herostats[0].cur[2] = herostats[0].max[2] = 11; }, 0, [] {
             // The fist is in hand when the default changes, so the sword replaces it there too:
             // 11 - 1 + 5 = 15.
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
             // The hero starts at level 0, so all five levels count as gained in the maximum
             // block. The spell is due at level 3, which lies on the way to 5.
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
             // The 100 points are split between the two living active heroes, 50 each. The next
             // level costs 30, so each rises once and keeps 20.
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
    // Formation 1 is the last record, so asking for the song of formation 2 gives -1.
    writefile("test.for", wordrecordfile({formation, formation}, 40));
    writefile("dt1.tmp", wordrecordfile({enemy, enemy, enemy}, 160));
    gen[37] = 2;
    gen[36] = 1;
    gen[172] = 4;
    EXPECT_EQ(run(cmd::readformationsong, {1}), -2);
    EXPECT_EQ(run(cmd::readformationsong, {2}), -1);
    run(cmd::setformationbackdrop, {1, 4});
    run(cmd::setformationbackdrop, {0, 5});   // past general data word 172
    // The three enemy records are alike, so 700 is right whichever of them the number 9 is clamped
    // to; word 500 must become 159.
    EXPECT_EQ(run(cmd::readenemydata, {9, 500}), 700) << "enemy and word clamped";
    // Record words are 16 bits, so 0x12345 loses its top digit.
    run(cmd::writeenemydata, {1, 3, 0x12345});
    EXPECT_EQ(run(cmd::readenemydata, {1, 3}), 0x2345);
    // Words are read back signed, which turns 0xFFFF into -1.
    run(cmd::writeenemydata, {1, 4, 0xFFFF});
    EXPECT_EQ(run(cmd::readenemydata, {1, 4}), -1);
    std::vector<int32_t> back(40);
    // Read straight from the lump to show that the backdrop reached the disk: word 32 of formation
    // 1 is changed and that of formation 0 is not.
    ASSERT_TRUE(readrecord(back.data(), 40, (dir / "test.for").string(), 40, 1));
    EXPECT_EQ(back[32], 4);
    ASSERT_TRUE(readrecord(back.data(), 40, (dir / "test.for").string(), 40, 0));
    EXPECT_EQ(back[32], 0);
}

} // namespace
