/*
 * Checks the kit's writers in two ways: against literal bytes, and by packing a game and letting
 * the player's own readers open it. The round trips share one pattern: an archive is written to a
 * temporary directory, its path and a work directory are put into the global session, the archive
 * is unpacked, and the readers are called afterwards. KitBuild adds a source directory and an
 * output path for the tests that run a whole build from a JSON manifest.
 */
#include "archivewriter.h"
#include "build.h"
#include "gamefixture.h"
#include "recordwriter.h"

#include "data/archive.h"
#include "data/gendata.h"
#include "data/records.h"
#include "state/gamestate.h"
#include "state/session.h"
#include "util/errors.h"

#include <gtest/gtest.h>

#include <fstream>

namespace fs = std::filesystem;

namespace {
void writetext(const fs::path& p, const std::string& s)
{
    // An output stream does not create missing directories, so the parent must exist before the
    // file is opened. Binary mode keeps newlines as written.
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << s;
}
} // namespace

TEST(KitWriter, ArchiveKnownBytes)
{
    // An entry is the upper-cased name, a zero byte, four size bytes and the data. An empty lump
    // still gets its entry, with a size of zero.
    LumpSet s;
    s.add("a.gen", Bytes{1, 2, 3});
    s.add("Zed.bin", Bytes{});
    EXPECT_EQ(archivebytes(s), (Bytes{'A', '.', 'G', 'E', 'N', 0, 0, 0, 3, 0, 1, 2, 3,
                                      'Z', 'E', 'D', '.', 'B', 'I', 'N', 0, 0, 0, 0, 0}));
    // The size is stored high word first, each word low byte first: 70000 is 11170h, so 0001h
    // gives 01 00 and 1170h gives 70 11. A size below 65536 would leave the high word untested.
    Bytes big;
    appendlumpentry(big, "b", Bytes(70000, 9));
    EXPECT_EQ((Bytes(big.begin(), big.begin() + 6)), (Bytes{'B', 0, 0x01, 0x00, 0x70, 0x11}));
    EXPECT_EQ(big.size(), 6u + 70000);
}

TEST(KitWriter, RefusesNamesThePlayerWouldRefuse)
{
    // The limit is 50 characters: 51 are refused here and 50 pass below.
    const std::string bad[] = {"", ".", "..", "a/b", "a\\b", std::string(51, 'x'), std::string("a\x7f", 2)};
    for (const auto& n : bad) EXPECT_THROW(archivelumpname(n), std::invalid_argument) << n;
    EXPECT_EQ(archivelumpname(std::string(50, 'x')), std::string(50, 'X'));
}

TEST(KitWriter, RecordFormatsKnownBytes)
{
    // The header ends in the data length in bytes, so two words give 4, and the words follow low
    // byte first.
    EXPECT_EQ(memimagebytes({0x1234, -1}), (Bytes{0xfd, 0x99, 0x99, 0, 0, 4, 0, 0x34, 0x12, 0xff, 0xff}));
    EXPECT_EQ(binsizelump({120, 84}), (Bytes{120, 0, 84, 0}));
    // Short records are padded with zeros to the fixed record length; a longer one throws instead
    // of being cut.
    EXPECT_EQ(wordrecordfile({{1}, {-2, 3}}, 2), (Bytes{1, 0, 0, 0, 0xfe, 0xff, 3, 0}));
    EXPECT_EQ(byterecordfile({{1}, {2, 3}}, 3), (Bytes{1, 0, 0, 2, 3, 0}));
    EXPECT_THROW(wordrecordfile({{1, 2, 3}}, 2), std::invalid_argument);
    // The lump is two 40-byte fields, each starting with a length word, so the second text's
    // length sits at offset 40.
    Bytes browse = browselump("Hi", "x");
    ASSERT_EQ(browse.size(), 80u);
    EXPECT_EQ((Bytes(browse.begin(), browse.begin() + 5)), (Bytes{2, 0, 'H', 'i', 0}));
    EXPECT_EQ((Bytes(browse.begin() + 40, browse.begin() + 43)), (Bytes{1, 0, 'x'}));
    std::vector<int32_t> rec;
    // Word 0 takes the length and the characters follow two to a word, low byte first. The empty
    // vector grows to the three words needed.
    setpackedtext(rec, 0, "abc");
    EXPECT_EQ(rec, (std::vector<int32_t>{3, 'a' | ('b' << 8), 'c'}));
}

TEST(KitIndex, ListsAndReportsCorruption)
{
    TempDir tmp;
    GameFixture g;
    g.addlump("extra.bin", Bytes(70000, 1));
    g.writerpg(tmp / "g.rpg");
    std::string problem;
    auto index = readarchiveindex(tmp / "g.rpg", &problem);
    EXPECT_EQ(problem, "");
    ASSERT_EQ(index.size(), 3u);
    EXPECT_EQ(index[0].name, "archinym.lmp");
    EXPECT_EQ(index[1].name, "extra.bin");
    EXPECT_EQ(index[1].size, 70000u);
    Bytes b = readfilebytes(tmp / "g.rpg");
    // Dropping ten bytes leaves the last entry declaring more data than the file holds. The reader
    // reports this through the problem string and does not throw.
    b.resize(b.size() - 10);
    writefilebytes(tmp / "cut.rpg", b);
    readarchiveindex(tmp / "cut.rpg", &problem);
    EXPECT_NE(problem.find("runs past the end"), std::string::npos) << problem;
}

TEST(KitFixture, RoundTripThroughThePlayersReaders)
{
    TempDir tmp(true);
    GameFixture g;
    g.archinym = "Round";
    g.title = "Round Trip";
    g.gen.resize(10);
    g.setgen(3, -7);
    g.writerpg(tmp / "round.rpg");
    fs::create_directory(tmp / "work");
    // The readers below take no path, so the session must be filled in and the archive unpacked
    // before they run.
    session.workingdir = (tmp / "work").string();
    session.gamepath = (tmp / "round.rpg").string();
    unpackarchive(session.gamepath, session.workingdir);
    setarchinym();
    EXPECT_EQ(session.archinym, "round");
    EXPECT_EQ(gamedisplaytitle(), "Round Trip");
    loadgeneraldata();
    EXPECT_EQ(gen.size(), 10);
    EXPECT_EQ(gen[3], -7);

    g.writefolder(tmp / "folder");
    EXPECT_TRUE(fs::exists(tmp / "folder" / "round.gen"));
    EXPECT_TRUE(fs::exists(tmp / "folder" / "archinym.lmp"));
}

// Members are initialised in the order declared, so tmp must stay ahead of the two paths derived
// from it.
struct KitBuild : ::testing::Test {
    TempDir tmp{true};
    fs::path src = tmp / "src";
    fs::path out = tmp / "out.rpg";
    // Returns the text of the BuildError, or an empty string if the build succeeds. Any other
    // exception escapes and fails the test.
    std::string builderror(const std::string& manifest)
    {
        writetext(src / "game.json", manifest);
        try {
            buildgame(src, out);
        } catch (const BuildError& e) {
            return e.what();
        }
        return "";
    }
};

TEST_F(KitBuild, TinySourceDirectory)
{
    writetext(src / "game.json", R"({
      "archinym": "Tiny",
      "title": "Tiny Game",
      "general": {"startx": 5, "starty": 4, "startgold": 250, "options": ["caterpillar", "skiptitle"],
                  "words": {"150": -2}},
      "binsize": [100],
      "records": {"dt1": {"words": 160, "records": [[1, 2], {"159": 65535}]},
                  "shops.x": {"bytes": 3, "records": [[7, 8, 9]]}},
      "lumps": {"notes.txt": "files/notes.txt"}
    })");
    writetext(src / "files/notes.txt", "hello");
    std::vector<std::string> warnings;
    buildgame(src, out, &warnings);
    EXPECT_TRUE(warnings.empty());

    fs::create_directory(tmp / "work");
    session.workingdir = (tmp / "work").string();
    session.gamepath = out.string();
    unpackarchive(out.string(), session.workingdir);
    setarchinym();
    EXPECT_EQ(session.archinym, "tiny");
    EXPECT_EQ(gamedisplaytitle(), "Tiny Game");
    loadgeneraldata();
    // The valid indices are 0 to 198, which is why the next test expects word 199 to be refused.
    EXPECT_EQ(gen.size(), 199);
    EXPECT_EQ(gen[genword::version], 6);
    EXPECT_EQ(gen[genword::startx], 5);
    EXPECT_EQ(gen[genword::starty], 4);
    EXPECT_EQ(gen[genword::startgold], 250);
    // The two option names set bits 1 and 11, giving 2 + 2048 = 2050.
    EXPECT_EQ(gen[genword::options], (1 << 1) | (1 << 11));
    EXPECT_EQ(gen[150], -2);
    std::array<int32_t, 160> e{};
    ASSERT_TRUE(loadenemyrecord(e.data(), 160, 1, false));
    // The manifest's 65535 is stored in 16 bits and read back signed, so it becomes -1.
    EXPECT_EQ(e[159], -1);
    EXPECT_EQ(readfilebytes(tmp / "work" / "shops.x"), (Bytes{7, 8, 9}));
    EXPECT_EQ(readfilebytes(tmp / "work" / "notes.txt"), (Bytes{'h', 'e', 'l', 'l', 'o'}));
    EXPECT_EQ(readfilebytes(tmp / "work" / "binsize.bin"), (Bytes{100, 0}));
}

TEST_F(KitBuild, ErrorsNameTheFileAndPath)
{
    // The expected text is the file name and then the path of keys and list positions down to the
    // bad value. For example, /records/dt0/records/0/2 is the third value of the first record, one
    // more than its two words hold.
    struct { const char* manifest; const char* want; } cases[] = {
        {R"({"archinym": "waytoolongname"})", "game.json: /archinym"},
        {R"({"general": {"bogus": 1}})", "game.json: /general/bogus"},
        {R"({"general": {"startx": 70000}})", "game.json: /general/startx"},
        {R"({"general": {"words": {"199": 1}}})", "game.json: /general/words/199"},
        {R"({"general": {"options": ["nosuchbit"]}})", "game.json: /general/options/0"},
        {R"({"title": "0123456789012345678901234567890123456789"})", "game.json: /title"},
        {R"({"records": {"dt0": {"words": 2, "records": [[1, 2, 3]]}}})", "game.json: /records/dt0/records/0/2"},
        {R"({"lumps": {"x.bin": "../outside"}})", "game.json: /lumps/x.bin"},
        {R"({"lumps": {"x.bin": "missing.bin"}})", "game.json: /lumps/x.bin"},
        {R"({"lumps": {"a/b": "game.json"}})", "lump name \"a/b\""},
        {R"({"general": )", "game.json: "},
    };
    for (auto& c : cases) {
        const std::string err = builderror(c.manifest);
        EXPECT_NE(err.find(c.want), std::string::npos) << c.manifest << " gave: " << err;
        // A failed build must leave no archive behind. The cases share one output path, so a
        // leftover would also fail the cases after it.
        EXPECT_FALSE(fs::exists(out)) << c.manifest;
    }
}
