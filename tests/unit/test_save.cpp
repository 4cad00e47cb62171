// Saved games: the slot layout against hand-worked bytes and against the
// kit's own writer and reader, round trips, the load rules and bad slots.
#include "state/gamestate.h"
#include "state/session.h"
#include "data/gendata.h"
#include "gamefixture.h"
#include "recordwriter.h"
#include "save/savefile.h"
#include "save/savegame.h"
#include "kitcommands.h"
#include "savedgame.h"
#include "world/walkabout.h"
#include "unit/freshrun.h"

#include <gtest/gtest.h>

namespace {

// A game folder with general data and two hero records, and the save file
// beside it.
struct Save : FreshRun {
    TempDir dir{true};
    GameFixture game;
    std::vector<int32_t> hero0 = std::vector<int32_t>(318, 0);

    void SetUp() override
    {
        FreshRun::SetUp();
        session.workingdir = dir.path.string();
        session.archinym = "test";
        session.gamebase = (dir / "test").string();
        session.savefile = (dir / "test.sav").string();
        game.setgen(0, 5);          // highest map
        game.setgen(43, 111);       // a word a save never overrides
        game.setgen(77, 222);
        game.setgen(genword::startmap, 1);
        hero0[17] = 4, hero0[18] = 5, hero0[19] = 6, hero0[20] = 7, hero0[22] = 2;
        for (int e = 0; e < 5; ++e) hero0[static_cast<size_t>(240 + e)] = 10 + e;
        game.addgamelump("dt0", wordrecordfile({hero0, hero0}, 318));
        game.writefolder(dir.path);
        loadgeneraldata();
    }
    Bytes file() { return readfilebytes(session.savefile); }
    static int word(const Bytes& b, size_t at) { return static_cast<int16_t>(b[at] | (b[at + 1] << 8)); }

    // A running game with something in every part a slot holds.
    void fillstate()
    {
        walk.currentmap = 3;
        trailx[0] = 60, traily[0] = 80, traildir[0] = 1;
        for (int h = 1; h <= 3; ++h) trailx[static_cast<size_t>(5 * h)] = 20 * h, traily[static_cast<size_t>(5 * h)] = 40, traildir[static_cast<size_t>(5 * h)] = h;
        walk.encountercountdown = 77;
        camerax = -12, cameray = 345;
        gold = 123456;
        for (int w : {42, 44, 51, 52, 53, 60, 76}) gen[w] = w * 3;
        npcs[0] = NpcInstance{40, 60, 0, -20, 2, 3, 1};
        npcs[299] = NpcInstance{100, 20, 0, 0, -36, 1, 0};
        tags[0] = 0x1234, tags[126] = -1;
        for (int s : {0, 1, 40}) {
            const size_t z = static_cast<size_t>(s);
            partyslots[z] = s + 1;
            for (int w = 0; w < 17; ++w) herostats[z].cur[static_cast<size_t>(w)] = 100 + w + s, herostats[z].max[static_cast<size_t>(w)] = 200 + w;
            battlemenus[z] = {1, 2, 3, -1, 5, 6};
            spelllists[z][3][23] = 17;
            levelmp[z][7] = 9;
            heroexp[z] = {-40, 999999};
            heronames[z] = "Hero" + std::to_string(s);
            equipment[z] = {1, 0, 256, 0, 3};
            herobits[z] = {1, 2, 3, 4, -5};
        }
        inventory[0] = InventorySlot{1, 4, 7, "Potion  \x01 7"};
        inventory[197] = InventorySlot{1, 0, 99, "Herb    \x01" "99"};
        shopstock[99][49] = -3;
        lockedslots = {1, 0, 0, 8};
        globals[0] = 40000, globals[1] = -5, globals[1024] = INT32_MIN;
        for (size_t v = 0; v < 22; ++v) vehiclestate[v] = static_cast<int32_t>(v) - 3;
    }
};

// Fixed bytes worked out by hand, so that the writer, the reader and the
// kit cannot be wrong together.
TEST_F(Save, EncodingsAreTheHandWorkedBytes)
{
    gold = 123;
    globals[7] = 40000;
    globals[8] = -5;
    inventory[0] = InventorySlot{1, 4, 7, "Potion  \x01 7"};
    ASSERT_TRUE(savegame(1));
    const Bytes f = file();
    ASSERT_EQ(f.size(), 120000u);   // only as long as the highest slot written
    const size_t s = 60000;
    EXPECT_EQ(word(f, s), 3);
    // Gold " 123": the blank as 0, then '1' '2' '3', then nothing.
    const std::vector<uint8_t> gold123{0, 0, 49, 0, 50, 0, 51, 0, 0, 0};
    EXPECT_EQ(Bytes(f.begin() + s + 18, f.begin() + s + 28), gold123);
    // Inventory entry 0: item 4 + 1 in the low byte, count 7 in the high one.
    EXPECT_EQ(f[s + 2 * 11959], 0x05);
    EXPECT_EQ(f[s + 2 * 11959 + 1], 0x07);
    // Globals: low halves from byte 40026, high halves from 43026.
    EXPECT_EQ(f[s + 40026 + 14], 0x40);   // 40000 = 9C40h: unsigned low half
    EXPECT_EQ(f[s + 40026 + 15], 0x9C);
    EXPECT_EQ(word(f, s + 43026 + 14), 0);
    EXPECT_EQ(word(f, s + 40026 + 16), -5);   // FFFBh
    EXPECT_EQ(word(f, s + 43026 + 16), -1);
    // The 4444 markers (115Ch) of record B.
    EXPECT_EQ(f[s + 30000 + 2 * 6060], 0x5C);
    EXPECT_EQ(f[s + 30000 + 2 * 6060 + 1], 0x11);
    EXPECT_EQ(word(f, s + 30000 + 2 * 6307), 4444);

    // The kit reads the same fields back, and writes the same bytes for them.
    nlohmann::json j = kitsavefilejson(f);
    ASSERT_EQ(j.size(), 1u);
    EXPECT_EQ(j[0]["slot"], 1);
    EXPECT_EQ(j[0]["gold"], 123);
    EXPECT_EQ(j[0]["globals"]["7"], 40000);
    EXPECT_EQ(j[0]["globals"]["8"], -5);
    EXPECT_EQ(j[0]["inventory"][0]["item"], 4);
    EXPECT_EQ(j[0]["inventory"][0]["count"], 7);
    KitSavedSlot k;
    k.setgold(123);
    k.setglobal(7, 40000);
    k.setglobal(8, -5);
    k.setinventory(0, 4, 7, "Potion  \x01 7");
    const Bytes kb = k.bytes();
    for (size_t at : {size_t{18}, size_t{2 * 11959}, size_t{40026 + 14}, size_t{43026 + 16}, size_t{30000 + 2 * 6060}})
        EXPECT_EQ(word(kb, at), word(f, s + at)) << "byte " << at;
}

// Save, load into a cleared game, save again: the same slot, byte for byte.
TEST_F(Save, RoundTripIsByteForByte)
{
    fillstate();
    ASSERT_TRUE(savegame(32));
    const Bytes first = file();
    ASSERT_EQ(first.size(), 33u * 60000);
    allocatestate();
    loadgeneraldata();
    ASSERT_TRUE(loadgame(32));
    EXPECT_EQ(walk.currentmap, 3);
    EXPECT_EQ(gold, 123456);
    EXPECT_EQ(globals[0], 40000);
    EXPECT_EQ(globals[1], -5);
    EXPECT_EQ(globals[1024], INT32_MIN);
    EXPECT_EQ(heronames[40], "Hero40");
    EXPECT_EQ(heroexp[1][0], -40);
    EXPECT_EQ(inventory[197].text, "Herb    \x01" "99");
    EXPECT_EQ(npcs[299].id, -36);
    EXPECT_EQ(shopstock[99][49], -3);
    ASSERT_TRUE(savegame(32));
    EXPECT_TRUE(file() == first);
}

// Gold a sale can reach and experience a script can set come back as saved.
TEST_F(Save, LargeGoldAndExperienceSurviveTheRoundTrip)
{
    struct Case { int32_t gold, exp; };
    for (const Case c : {Case{1500000000, 5000000}, Case{2000000000, INT32_MAX}, Case{0, 0}}) {
        SCOPED_TRACE(c.gold);
        fillstate();
        gold = c.gold;
        heroexp[0][0] = c.exp;
        ASSERT_TRUE(savegame(1));
        allocatestate();
        loadgeneraldata();
        ASSERT_TRUE(loadgame(1));
        EXPECT_EQ(gold, c.gold);
        EXPECT_EQ(heroexp[0][0], c.exp);
    }
}

// Loading keeps the game's own general data but for the words that belong
// to the running game; a version-2 slot without the markers takes pictures,
// palettes, default weapons and element bits from the hero records.
TEST_F(Save, LoadRulesKeptWordsMarkersAndVersionTwo)
{
    KitSavedSlot old(2, false);
    old.setparty(0, 1);
    old.setparty(5, 2);
    old.setstat(0, 0, 12, 8);
    for (int w : {42, 43, 57, 76, 77, 95}) old.setgen(w, 900 + w);
    KitSavedSlot now(3, true);
    now.setparty(0, 1);
    now.setstat(0, 0, 14, 31);
    now.setstat(0, 1, 15, 32);
    now.setherobits(0, 4, 33);
    writefilebytes(session.savefile, kitsavefile({{0, old}, {4, now}}));

    ASSERT_TRUE(loadgame(0));
    EXPECT_EQ(gen[42], 942);
    EXPECT_EQ(gen[57], 957);
    EXPECT_EQ(gen[76], 976);
    EXPECT_EQ(gen[43], 111);      // the game's
    EXPECT_EQ(gen[77], 222);
    EXPECT_EQ(gen[95], 3);        // a version-2 slot marks the game-file version 3
    EXPECT_EQ(herostats[0].cur[12], 8);
    for (int s : {0, 5}) {
        const HeroStats& h = herostats[static_cast<size_t>(s)];
        EXPECT_EQ(h.cur[14], 4);
        EXPECT_EQ(h.cur[15], 5);
        EXPECT_EQ(h.max[14], 6);
        EXPECT_EQ(h.max[15], 7);
        EXPECT_EQ(h.cur[16], 3);  // default weapon: item 2 + 1
        EXPECT_EQ(herobits[static_cast<size_t>(s)], (std::array<int32_t, 5>{10, 11, 12, 13, 14}));
    }
    EXPECT_EQ(herostats[1].cur[14], 0);   // an empty slot gets nothing

    ASSERT_TRUE(loadgame(4));
    EXPECT_EQ(gen[95], 6);
    EXPECT_EQ(walk.currentmap, 0);

    // A map past the game's count word that the game has all the same.
    now.setmap(7);
    writefilebytes(session.savefile, kitsavefile({{0, now}}));
    writefilebytes(dir / "test.t07", Bytes{0xFD});
    ASSERT_TRUE(loadgame(0));
    EXPECT_EQ(walk.currentmap, 7);
    EXPECT_EQ(herostats[0].cur[14], 31);
    EXPECT_EQ(herostats[0].max[15], 32);
    EXPECT_EQ(herobits[0][4], 33);
}

// An empty or unknown-version slot, or one past the end of the file, is
// refused before anything changes.
TEST_F(Save, UnloadableSlotsChangeNothing)
{
    KitSavedSlot v4(4), v1(1), vneg(-1);
    v4.setgold(5);
    writefilebytes(session.savefile, kitsavefile({{1, v4}, {2, v1}, {3, vneg}}));
    gold = 55;
    walk.currentmap = 2;
    gen[42] = 9;
    for (int slot : {0, 1, 2, 3, 4, 32}) {
        EXPECT_FALSE(loadgame(slot)) << slot;
        EXPECT_FALSE(slotloadable(slot)) << slot;
    }
    EXPECT_EQ(gold, 55);
    EXPECT_EQ(walk.currentmap, 2);
    EXPECT_EQ(gen[42], 9);
    EXPECT_EQ(slotversion(2), 4);
    EXPECT_EQ(slotversion(5), 0);
    EXPECT_EQ(slotversion(33), 0);
}

// Slots from outside: whatever they hold, indices end up in range, numbers
// saturate, and the file is never changed by loading it.
TEST_F(Save, BadSlotsLoadWithinRange)
{
    struct Case {
        const char* name;
        Bytes bytes;
    };
    KitSavedSlot wild;
    wild.setmap(9999);
    wild.setnpc(3, 1, 2, 37, 9, -4);
    wild.setnpc(4, 1, 2, -40, 0, 0);
    wild.setparty(2, 61);
    wild.setparty(3, -1);
    wild.setequip(1, 1, 257);
    wild.a[11959 + 5] = 0x0003;             // item 2 with a count of 0
    wild.a[11959 + 6] = 0x0500;             // 5 of item "-1"
    for (int i = 0; i < 25; ++i) wild.a[static_cast<size_t>(9 + i)] = '9';   // 25 nines
    for (int i = 0; i < 26; ++i) wild.a[static_cast<size_t>(9127 + i)] = '8';
    Bytes allmax(60000, 0), allmin(60000, 0);
    for (size_t i = 0; i < 60000; i += 2) allmax[i] = 0xFF, allmax[i + 1] = 0x7F, allmin[i + 1] = 0x80;
    allmax[0] = 3, allmax[1] = 0, allmin[0] = 3, allmin[1] = 0;
    Bytes recordaonly = wild.bytes();
    recordaonly.resize(30000);
    const Case cases[] = {
        {"short", Bytes{3, 0, 1, 0}},
        {"every word 32767", allmax},
        {"every word -32768", allmin},
        {"out of range", wild.bytes()},
        {"no record B", recordaonly},
        {"over-long", [&] { Bytes b = wild.bytes(); b.resize(200000, 0xEE); return b; }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        allocatestate();
        loadgeneraldata();
        writefilebytes(session.savefile, c.bytes);
        ASSERT_TRUE(loadgame(0));
        EXPECT_TRUE(readfilebytes(session.savefile) == c.bytes);
        EXPECT_GE(walk.currentmap, 0);
        EXPECT_LE(walk.currentmap, 5);
        EXPECT_GE(gold, 0);
        EXPECT_LE(gold, 2000000000);
        for (const NpcInstance& n : npcs) {
            EXPECT_LE(std::abs(n.id), 36);
            EXPECT_TRUE(n.facing >= 0 && n.facing <= 3);
        }
        for (int32_t p : partyslots) EXPECT_TRUE(p >= 0 && p <= 60);
        for (const auto& e : equipment)
            for (int32_t v : e) EXPECT_TRUE(v >= 0 && v <= 256);
        for (const InventorySlot& s : inventory) {
            if (!s.used) continue;
            EXPECT_TRUE(s.item >= 0 && s.item <= 254);
            EXPECT_GE(s.count, 1);
        }
    }
    // The wild slot in detail.
    writefilebytes(session.savefile, wild.bytes());
    ASSERT_TRUE(loadgame(0));
    EXPECT_EQ(walk.currentmap, 1);        // out of range: the starting map
    EXPECT_EQ(gold, 2000000000);          // 25 nines saturate, then the cap
    EXPECT_EQ(heroexp[0][0], 2147483647);  // saturated, no cap
    EXPECT_EQ(npcs[3].id, 0);
    EXPECT_EQ(npcs[4].id, 0);
    EXPECT_EQ(partyslots[2], 0);
    EXPECT_EQ(equipment[1][1], 0);
    EXPECT_FALSE(inventory[5].used);
    EXPECT_FALSE(inventory[6].used);
}

// A name too long for its 17 words and an item the stored byte cannot hold
// (item 255 would read back as none) are cut and emptied on saving.
TEST_F(Save, WhatASlotCannotHoldIsCutOnSaving)
{
    heronames[0] = std::string(200, 'n');
    inventory[3] = InventorySlot{1, 255, 2, "Big       2"};
    inventory[4] = InventorySlot{1, 254, 300, "Last      0"};
    ASSERT_TRUE(savegame(0));
    ASSERT_TRUE(loadgame(0));
    EXPECT_EQ(heronames[0], std::string(17, 'n'));
    EXPECT_FALSE(inventory[3].used);
    EXPECT_EQ(inventory[3].text, std::string(11, ' '));
    EXPECT_TRUE(inventory[4].used);
    EXPECT_EQ(inventory[4].count, 300 % 256);
}

// Deleting clears word 0 only; saved globals are read and written in place.
TEST_F(Save, DeleteAndSavedGlobalsTouchOnlyTheirWords)
{
    std::vector<int32_t> got;
    ASSERT_TRUE(readsavedglobals(2, 0, 3, got));   // no save file: zeros
    EXPECT_EQ(got, (std::vector<int32_t>{0, 0, 0, 0}));
    EXPECT_FALSE(readsavedglobals(2, 5, 4, got));
    EXPECT_FALSE(readsavedglobals(2, 0, 1025, got));

    std::map<int, KitSavedSlot> slots;
    for (int s = 0; s < 4; ++s) {
        slots[s].setgold(1000 * s);
        slots[s].setglobal(10, 7 + s);
    }
    writefilebytes(session.savefile, kitsavefile(slots));
    const Bytes before = file();

    ASSERT_TRUE(deleteslot(3));
    Bytes after = file();
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(word(after, 180000), 0);
    after[180000] = before[180000];
    after[180001] = before[180001];
    EXPECT_TRUE(after == before);
    EXPECT_EQ(slotversion(4), 0);
    EXPECT_TRUE(deleteslot(20));   // past the end: already empty, file untouched
    EXPECT_EQ(file().size(), before.size());

    const int32_t values[3] = {40000, -5, 12};
    ASSERT_TRUE(writesavedglobals(1, 10, 12, values));
    ASSERT_TRUE(readsavedglobals(1, 9, 12, got));
    EXPECT_EQ(got, (std::vector<int32_t>{0, 40000, -5, 12}));
    ASSERT_TRUE(readsavedglobals(2, 10, 10, got));
    EXPECT_EQ(got, std::vector<int32_t>{9});
    Bytes g = file();
    for (size_t at : {60000 + 40026 + 20, 60000 + 40026 + 22, 60000 + 40026 + 24, 60000 + 43026 + 20,
                      60000 + 43026 + 22, 60000 + 43026 + 24}) {
        g[at] = before[at];
        g[at + 1] = before[at + 1];
    }
    g[180000] = before[180000];
    g[180001] = before[180001];
    EXPECT_TRUE(g == before);
}

} // namespace

namespace {

// vdkit save-dump: each used slot of a file, by its number, with its fields.
// A slot read from a short file: every word from its two bytes, sign
// extended, an odd last byte as a low half, and zeros past the end, for
// ends in either record and on either side of a word.
TEST(SlotImageBytes, ShortBytesReadAsZerosPastTheirEnd)
{
    std::vector<uint8_t> v(slotbytes);
    for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<uint8_t>(i * 37 + 11);
    for (size_t n : {size_t{0}, size_t{1}, size_t{2}, size_t{3}, size_t{29999}, size_t{30000}, size_t{30001},
                     size_t{30003}, size_t{59999}, size_t{60000}}) {
        SlotImage s;
        s.a.fill(7);
        s.b.fill(7);
        s.setbytes(v.data(), n);
        for (size_t k = 0; k < 2 * static_cast<size_t>(slotrecordwords); ++k) {
            const int lo = 2 * k < n ? v[2 * k] : 0, hi = 2 * k + 1 < n ? v[2 * k + 1] : 0;
            const int32_t want = static_cast<int16_t>(static_cast<uint16_t>(lo | hi << 8));
            const int32_t got = k < slotrecordwords ? s.a[k] : s.b[k - slotrecordwords];
            ASSERT_EQ(got, want) << "length " << n << ", word " << k;
        }
    }
}

TEST(SaveDump, PrintsEachUsedSlot)
{
    TempDir dir;
    KitSavedSlot one, quick;
    one.setgold(77);
    one.setparty(0, 1);
    one.setname(0, "Mira");
    one.setgen(42, 5);
    quick.setmap(2);
    writefilebytes(dir / "g.sav", kitsavefile({{1, one}, {32, quick}}));
    testing::internal::CaptureStdout();
    EXPECT_EQ(runkitcommand("save-dump", {(dir / "g.sav").string()}), 0);
    const nlohmann::json j = nlohmann::json::parse(testing::internal::GetCapturedStdout());
    ASSERT_EQ(j.size(), 2u);
    EXPECT_EQ(j[0]["slot"], 1);
    EXPECT_EQ(j[0]["gold"], 77);
    EXPECT_EQ(j[0]["gen"]["42"], 5);
    EXPECT_EQ(j[0]["party"][0]["name"], "Mira");
    EXPECT_EQ(j[1]["slot"], 32);
    EXPECT_EQ(j[1]["map"], 2);
    EXPECT_EQ(runkitcommand("save-dump", {(dir / "none.sav").string()}), 1);
}

} // namespace
