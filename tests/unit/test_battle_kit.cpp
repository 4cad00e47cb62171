// The kit's battle records, checked against known bytes so that the writer
// and the battle's reader cannot be wrong together.
#include "archivewriter.h"
#include "battlejson.h"
#include "build.h"
#include "gamefixture.h"
#include "gfxwriters.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using nlohmann::json;

// Encodes small JSON documents into binary battle records and compares chosen words and bytes with
// numbers worked out by hand, then runs a whole build and checks the lump sizes in the archive.
// The encoders return raw bytes, which wordat reads as 16-bit words, low byte first; an offset
// given to wordat therefore counts words, while a Bytes range counts bytes. Record sizes are
// asserted before the contents, so that a short record ends the test before iterators run past its
// end.
uint16_t wordat(const Bytes& b, size_t word) { return static_cast<uint16_t>(b.at(2 * word) | (b.at(2 * word + 1) << 8)); }

TEST(BattleKit, FormationAndSetBytes)
{
    auto [forl, efs] = encodeformations(json::parse(R"({
        "formations": [{"enemies": [null, {"enemy": 2, "x": 10, "y": 50}], "backdrop": 3, "music": "silence"},
                       {"music": 4}],
        "sets": [{"frequency": 20, "formations": [1, 0]}]})"));
    // Two formations of 80 bytes, so the second one starts at word 40.
    ASSERT_EQ(forl.size(), 160u);
    // The second slot starts at word 4, byte 8. Enemy 2 is stored as 3, because 0 marks an empty
    // slot.
    EXPECT_EQ(Bytes(forl.begin() + 8, forl.begin() + 14), (Bytes{0x03, 0x00, 0x0a, 0x00, 0x32, 0x00}));
    EXPECT_EQ(wordat(forl, 0), 0) << "an empty first slot";
    EXPECT_EQ(wordat(forl, 32), 3);
    // Silence takes the 0, which is why song numbers are stored one up.
    EXPECT_EQ(wordat(forl, 33), 0);
    EXPECT_EQ(wordat(forl, 40 + 33), 5) << "song 4 is stored as 5";
    ASSERT_EQ(efs.size(), 50u);
    // The frequency comes first, then formations 1 and 0, stored one up as 2 and 1.
    EXPECT_EQ(Bytes(efs.begin(), efs.begin() + 6), (Bytes{20, 0, 2, 0, 1, 0}));
}

TEST(BattleKit, EnemyBytes)
{
    Bytes e = encodeenemies(json::parse(R"({"enemies": [{
        "name": "Rat", "size": "large", "gold": 300, "stats": {"hp": 1000, "speed": -2},
        "weak": [1], "absorb": [7], "types": [2], "flags": ["boss", "untargetable"],
        "spawn": {"ondeath": 4, "onelement": [null, 6], "count": 2},
        "attacks": {"normal": [0, 9], "alone": [3]}}]})"), ".");
    ASSERT_EQ(e.size(), 320u);
    // The name is a length word followed by one word for each character.
    EXPECT_EQ(Bytes(e.begin(), e.begin() + 8), (Bytes{3, 0, 'R', 0, 'a', 0, 't', 0}));
    EXPECT_EQ(wordat(e, 17), 0xffff) << "nothing to steal by default";
    EXPECT_EQ(wordat(e, 55), 2);
    EXPECT_EQ(Bytes(e.begin() + 112, e.begin() + 114), (Bytes{0x2c, 0x01}));   // 300 gold
    EXPECT_EQ(Bytes(e.begin() + 124, e.begin() + 126), (Bytes{0xe8, 0x03}));   // 1000 HP
    EXPECT_EQ(wordat(e, 70), 0xfffe);
    EXPECT_EQ(wordat(e, 74), 1 << 1);            // weak to element 1
    // The enemy's bits start at word 74, sixteen to a word: bit 23 is bit 7 of word 75, and bit 26
    // is bit 10 of it.
    EXPECT_EQ(wordat(e, 75), (1 << 7) | (1 << 10));   // absorbs element 7 (bit 23), type 2 (bit 26)
    EXPECT_EQ(wordat(e, 76), 0);
    EXPECT_EQ(wordat(e, 77), (1 << 8) | (1 << 13));   // boss (bit 56), untargetable (bit 61)
    EXPECT_EQ(wordat(e, 79), 5);
    // The null for element 0 is stored as 0 in word 83, and enemy 6 for element 1 as 7 in the word
    // after it.
    EXPECT_EQ(wordat(e, 83), 0);
    EXPECT_EQ(wordat(e, 84), 7);
    EXPECT_EQ(wordat(e, 91), 2);
    EXPECT_EQ(wordat(e, 92), 1);
    // Attack 9 is stored as 10, so that a 0 can mean no attack.
    EXPECT_EQ(wordat(e, 93), 10);
    EXPECT_EQ(wordat(e, 102), 4);
}

TEST(BattleKit, AttackBytesAcrossBothFiles)
{
    auto [dt6, ext] = encodeattacks(json::parse(R"({"attacks": [{
        "name": "Fire", "targetsetting": "spread", "damagestyle": "percentmax", "aimstyle": "magic",
        "basestat": {"stat": "will"}, "mpcost": 12, "chain": {"attack": 2, "chance": 50},
        "targetstat": "poison", "bits": ["cure", {"element": 3}, "percentrelative"],
        "caption": {"text": "Hot!", "time": 20}, "defencestat": "magic",
        "tagrules": [{"tag": -7, "when": "kill", "if": 3}], "sound": 4}]})"), ".", 120);
    ASSERT_EQ(dt6.size(), 80u);
    // These 120 bytes hold words 40 to 99, which makes the sound in word 99 the last that fits.
    // With a binsize of 40 only words 40 to 59 exist, and the same sound has to be refused.
    ASSERT_EQ(ext.size(), 120u);
    EXPECT_EQ(wordat(dt6, 4), 2);
    EXPECT_EQ(wordat(dt6, 5), 5);
    EXPECT_EQ(wordat(dt6, 6), 4);
    // Will is stat 7, and the base stat numbers for this group start at 6, giving 13.
    EXPECT_EQ(wordat(dt6, 7), 6 + 7);
    EXPECT_EQ(wordat(dt6, 12), 3);
    EXPECT_EQ(wordat(dt6, 13), 50);
    EXPECT_EQ(wordat(dt6, 18), 12);
    EXPECT_EQ(wordat(dt6, 20), (1 << 0) | (1 << 8));   // cure; element 3 is bit 8
    // Byte 48 is word 24: the length, a zero word, then one word for each character.
    EXPECT_EQ(Bytes(dt6.begin() + 48, dt6.begin() + 56), (Bytes{4, 0, 0, 0, 'F', 0, 'i', 0}));
    EXPECT_EQ(wordat(dt6, 36), 20);
    // The caption packs one byte for each character after its length word, so these four
    // characters end exactly at the record's 80 bytes.
    EXPECT_EQ(Bytes(dt6.begin() + 74, dt6.begin() + 80), (Bytes{4, 0, 'H', 'o', 't', '!'}));
    // The rest lives in attack.bin from word 40 on.
    EXPECT_EQ(wordat(ext, 58 - 40), 7);
    EXPECT_EQ(wordat(ext, 59 - 40), 0xfff9);
    EXPECT_EQ(wordat(ext, 60 - 40), 4);
    EXPECT_EQ(wordat(ext, 61 - 40), 3);
    EXPECT_EQ(wordat(ext, 65 - 40), 1 << 5);
    EXPECT_EQ(wordat(ext, 99 - 40), 5);

    // A binsize too small for the words an attack uses is an error.
    EXPECT_THROW(encodeattacks(json::parse(R"({"attacks": [{"sound": 1}]})"), ".", 40), BuildError);
    // An unknown name has to stop the build; skipping it would leave a record that silently lacks
    // the bit.
    EXPECT_THROW(encodeattacks(json::parse(R"({"attacks": [{"bits": ["nosuchbit"]}]})"), ".", 120), BuildError);
    EXPECT_THROW(encodeenemies(json::parse(R"({"enemies": [{"stats": {"luck": 1}}]})"), "."), BuildError);
}

TEST(BattleKit, TheBuildWritesTheBattleLumps)
{
    TempDir src;
    auto put = [&](const char* name, const char* text) { std::ofstream(src / name) << text; };
    put("game.json", R"({"archinym": "fight"})");
    put("items.json", R"({"items": [{"name": "Herb", "attack": 1}]})");
    // The drop names its item by text where the item gives its attack by number, so the build has
    // to look the name up in items.json.
    put("enemies.json", R"({"enemies": [{"name": "Rat", "drop": {"item": "Herb"}}]})");
    put("attacks.json", R"({"attacks": [{"name": "Bite"}, {"name": "Heal", "bits": ["cure"]}]})");
    put("formations.json", R"({"formations": [{"enemies": [{"enemy": 0}]}], "sets": [{"frequency": 10, "formations": [0]}]})");
    buildgame(src.path, src / "fight.rpg");
    std::map<std::string, size_t> sizes;
    for (const LumpInfo& l : readarchiveindex(src / "fight.rpg")) sizes[l.name] = l.size;
    // Indexing the map with an absent name gives 0, so a lump that was not written fails here as a
    // wrong size.
    EXPECT_EQ(sizes["fight.dt1"], 320u);
    // Two attacks, at 80 bytes each here and 120 bytes each in attack.bin.
    EXPECT_EQ(sizes["fight.dt6"], 160u);
    EXPECT_EQ(sizes["attack.bin"], 240u);
    EXPECT_EQ(sizes["fight.for"], 80u);
    EXPECT_EQ(sizes["fight.efs"], 50u);
}

} // namespace

namespace {

// The battle pictures: each kind's record is the size the battle cuts its
// frames from (4-bit pixels, frame f at f * width * height / 2).
TEST(BattleKit, BattlePictureRecordSizes)
{
    // Two pixels share a byte: a 34 x 34 picture has 1156 pixels and takes 578 bytes.
    const std::pair<const char*, size_t> want[] = {
        {"hero", 5120}, {"smallenemy", 578}, {"mediumenemy", 1250}, {"largeenemy", 3200}, {"weapon", 576}, {"attack", 3750},
    };
    for (auto [name, bytes] : want) {
        const SpriteKind* k = findspritekind(name);
        ASSERT_NE(k, nullptr) << name;
        // One value for each pixel of all frames together; the colour does not matter, since only
        // the size is compared.
        std::vector<uint8_t> values(static_cast<size_t>(k->width * k->height * k->frames), 1);
        EXPECT_EQ(spriterecord(values, k->width, k->height, k->frames).size(), bytes) << name;
    }
}

} // namespace
