/*
 * Checks how archives are unpacked into a directory, along with the size field, the name masks,
 * and the names and titles derived from a game. Most tests build an archive byte by byte with
 * rawentry; the fixture's extract writes it to game.rpg and unpacks it into out, and files(),
 * readtext() and log() then show what arrived and what was reported. The tests of lump names and
 * titles fill in the global session paths themselves, since the results are built from those.
 */
#include "data/archive.h"

#include "archivewriter.h"
#include "gamefixture.h"
#include "state/session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// One raw entry, written by hand so that entries the kit refuses can be made.
void rawentry(Bytes& a, const std::string& name, uint32_t size, const Bytes& data)
{
    // An entry is the name, a zero byte, a four-byte size and the data. The size is passed apart
    // from the data, so a test can declare 70000 bytes and supply none.
    a.insert(a.end(), name.begin(), name.end());
    a.push_back(0);
    uint8_t f[4];
    encodelumpsize(size, f);
    a.insert(a.end(), f, f + 4);
    a.insert(a.end(), data.begin(), data.end());
}
void rawentry(Bytes& a, const std::string& name, const std::string& text)
{
    rawentry(a, name, static_cast<uint32_t>(text.size()), Bytes(text.begin(), text.end()));
}

std::string readtext(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The test works inside its own directory, so the debug log is its own.
struct ArchiveTest : ::testing::Test {
    TempDir tmp{true};
    // out and rpg are built from tmp, and members are initialised in declaration order, so tmp has
    // to stay above them.
    fs::path out = tmp / "out";
    fs::path rpg = tmp / "game.rpg";
    void SetUp() override { fs::create_directory(out); }
    std::string log() { return readtext(tmp / "g_debug.txt"); }
    std::vector<std::string> files()
    {
        std::vector<std::string> v;
        for (auto& e : fs::directory_iterator(out)) v.push_back(e.path().filename().string());
        std::sort(v.begin(), v.end());
        return v;
    }
    // Replaces game.rpg but leaves out as it is, so a second call in one test adds to the files of
    // the first.
    void extract(const Bytes& archive, const std::string& mask = "")
    {
        writefilebytes(rpg, archive);
        extractlumps(rpg.string(), mask, out.string());
    }
};

} // namespace

TEST(LumpSize, FieldIsTwoHalvesHighFirst)
{
    // The upper 16 bits come first, and each half has its low byte first: 70000 is 0x11170, so the
    // halves 0x0001 and 0x1170 are stored as 01 00 70 11.
    struct { uint8_t b[4]; uint32_t size; } cases[] = {
        {{0x01, 0x00, 0x70, 0x11}, 70000},
        {{0x00, 0x00, 0x10, 0x00}, 16},
        {{0x01, 0x00, 0x00, 0x00}, 65536},
        {{0x34, 0x12, 0x78, 0x56}, 0x12345678},
    };
    for (auto& c : cases) {
        EXPECT_EQ(decodelumpsize(c.b), c.size);
        uint8_t enc[4];
        encodelumpsize(c.size, enc);
        EXPECT_EQ(0, std::memcmp(enc, c.b, 4)) << c.size;
    }
}

TEST(Wildmatch, Table)
{
    // A star at the start or in the middle needs at least one character, so a*c refuses ac and
    // *.rpg refuses .rpg, while a star at the end may match nothing. For abcbc the star in a*c has
    // to reach past the first c, since the mask must cover the whole name.
    struct { const char* name; const char* mask; bool want; } cases[] = {
        {"anything", "", true},      {"", "", true},
        {"abc", "abc", true},        {"abc", "abd", false},       {"abcd", "abc", false},
        {"abc", "abcd", false},      {"abc", "a?c", true},        {"ac", "a?c", false},
        {"abc", "abc*", true},       {"abcdef", "abc*", true},    {"ac", "a*c", false},
        {"abc", "a*c", true},        {"abbbc", "a*c", true},      {"abcbc", "a*c", true},
        {"x.rpg", "*.rpg", true},    {".rpg", "*.rpg", false},    {"game.rpgx", "*.rpg", false},
        {"a.gen", "*.gen", true},    {"browse.txt", "*", true},   {"ab", "**", true},
        {"abxcxd", "a*c*d", true},   {"abcd", "a*c?d", false},    {"abcxd", "a*c?d", true},
    };
    for (auto& c : cases) EXPECT_EQ(wildmatch(c.name, c.mask), c.want) << c.name << " ~ " << c.mask;
}

TEST_F(ArchiveTest, ZeroByteArchiveExtractsAndLogsNothing)
{
    extract({});
    EXPECT_TRUE(files().empty());
    EXPECT_EQ(log(), "");
}

TEST_F(ArchiveTest, NamesAreFoldedAndMaskIsFoldedToo)
{
    Bytes a;
    rawentry(a, "GAME.GEN", "gen");
    rawentry(a, "Mixed.Txt", "mix");
    extract(a, "MIXED.TXT");
    EXPECT_EQ(files(), std::vector<std::string>{"mixed.txt"});
    EXPECT_EQ(readtext(out / "mixed.txt"), "mix");
    extract(a);
    EXPECT_EQ(files(), (std::vector<std::string>{"game.gen", "mixed.txt"}));
}

TEST_F(ArchiveTest, SingleLumpRequestStopsAtFirstMatchButWildcardReadsOn)
{
    Bytes a;
    rawentry(a, "BROWSE.TXT", "first");
    rawentry(a, "A.GEN", "a");
    rawentry(a, "BROWSE.TXT", "second");
    rawentry(a, "B.GEN", "b");
    rawentry(a, std::string(51, 'X'), "never");   // corrupt: only reached by reading on
    // A mask without wildcards ends the walk at the first match. Reading on would overwrite first
    // with second and then log the 51-character name.
    extract(a, "browse.txt");
    EXPECT_EQ(files(), std::vector<std::string>{"browse.txt"});
    EXPECT_EQ(readtext(out / "browse.txt"), "first");
    EXPECT_EQ(log(), "");

    extract(a, "*.gen");
    EXPECT_EQ(files(), (std::vector<std::string>{"a.gen", "b.gen", "browse.txt"}));
    EXPECT_EQ(log(), "corrupt lump file: lump name too long\n");
}

TEST_F(ArchiveTest, NameOfFiftyIsAcceptedFiftyOneStops)
{
    const std::string fifty(50, 'n'), fiftyone(51, 'm');
    Bytes a;
    rawentry(a, fifty, "ok");
    // The bad name ends the walk instead of being skipped, so the sound entry behind it is not
    // unpacked either.
    rawentry(a, fiftyone, "no");
    rawentry(a, "after", "no");
    extract(a);
    EXPECT_EQ(files(), std::vector<std::string>{fifty});
    EXPECT_EQ(log(), "corrupt lump file: lump name too long\n");
}

TEST_F(ArchiveTest, UnsafeNamesStopAndNeverWriteOutside)
{
    // Path separators of both kinds, the two dot names, the empty name and control characters are
    // all refused. The first would land in tmp / escape, one level above out.
    const std::string names[] = {"../escape", "sub/x", "a\\b", "..", ".", "", std::string("a\x01z", 3), "tab\there"};
    for (const std::string& bad : names) {
        fs::remove_all(out);
        fs::create_directory(out);
        fs::remove(tmp / "g_debug.txt");
        Bytes a;
        rawentry(a, "good.lmp", "g");
        rawentry(a, bad, "bad");
        rawentry(a, "later.lmp", "l");
        extract(a);
        EXPECT_EQ(files(), std::vector<std::string>{"good.lmp"}) << bad;
        EXPECT_EQ(log(), "unsafe lump name " + bad + "\n");
        EXPECT_FALSE(fs::exists(tmp / "escape"));
    }
}

TEST_F(ArchiveTest, SizeAgainstWholeArchiveLength)
{
    Bytes a;
    rawentry(a, "a.lmp", "abc");
    // This entry takes 12 bytes and the one before it 13, so 70000 is measured against an archive
    // of 25 bytes. The log text has no space before either number.
    rawentry(a, "big.lmp", 70000, {});
    extract(a);
    EXPECT_EQ(files(), std::vector<std::string>{"a.lmp"});
    EXPECT_EQ(log(), "corrupt lump size70000 exceeds source size" + std::to_string(a.size()) + "\n");
}

TEST_F(ArchiveTest, LumpRunningPastTheEndKeepsWhatExistsAndStops)
{
    // The declared size equals the archive's length: it passes the size test
    // but the archive holds only 4 of its bytes.
    Bytes a;
    rawentry(a, "x.lmp", 0, {});
    // Removes the size field just written, leaving the 6 bytes of the name and its zero.
    a.erase(a.end() - 4, a.end());
    uint8_t f[4];
    // The 8 covers this field and the 4 data bytes still to come: 6 + 8 = 14, the finished
    // archive's length.
    encodelumpsize(static_cast<uint32_t>(a.size() + 8), f);
    a.insert(a.end(), f, f + 4);
    a.insert(a.end(), {'d', 'a', 't', 'a'});
    extract(a);
    EXPECT_EQ(readtext(out / "x.lmp"), "data");
    EXPECT_NE(log().find("x.lmp runs past the end of the archive"), std::string::npos) << log();
}

TEST_F(ArchiveTest, TrailingNameWithoutSizeIsIgnored)
{
    Bytes a;
    rawentry(a, "a.lmp", "a");
    // A name with no size field behind it is taken as the end of the archive, without a log line.
    const std::string tail = "tail.lmp";
    a.insert(a.end(), tail.begin(), tail.end());
    a.push_back(0);
    extract(a);
    EXPECT_EQ(files(), std::vector<std::string>{"a.lmp"});
    EXPECT_EQ(log(), "");
}

TEST_F(ArchiveTest, PlantedSymlinkIsNotFollowed)
{
    const fs::path victim = tmp / "victim.txt";
    writefilebytes(victim, Bytes{'k', 'e', 'e', 'p'});
    // The link sits where a.lmp is to be written; opening that path in the ordinary way would
    // follow it and overwrite victim.txt.
    fs::create_symlink(victim, out / "a.lmp");
    Bytes a;
    rawentry(a, "a.lmp", "overwrite");
    extract(a);
    EXPECT_EQ(readtext(victim), "keep");
}

TEST_F(ArchiveTest, ArchiveInsideTheDestinationIsNeverChanged)
{
    // A script archive unpacked into the directory that holds it, with a lump
    // of its own name.
    Bytes a;
    // Folded to lower case, this name is the path of the archive being read; writing it would
    // destroy the source in the middle of the walk.
    rawentry(a, "GAME.RPG", "zzz");
    rawentry(a, "other.lmp", "o");
    writefilebytes(out / "game.rpg", a);
    extractlumps((out / "game.rpg").string(), "", out.string());
    EXPECT_EQ(readfilebytes(out / "game.rpg"), a);
}

TEST_F(ArchiveTest, LargeLumpCopiesWhole)
{
    Bytes big(3 * 1024 * 1024 + 17);
    // k * 7 alone repeats every 256 bytes; adding k / 251 shifts the pattern, so a block that is
    // repeated or misplaced shows up in the comparison.
    for (size_t k = 0; k < big.size(); ++k) big[k] = static_cast<uint8_t>(k * 7 + k / 251);
    LumpSet s;
    s.add("big.bin", big);
    s.add("small.txt", Bytes{'s'});
    writearchivefile(s, rpg);
    unpackarchive(rpg.string(), out.string() + "/");
    EXPECT_EQ(readfilebytes(out / "big.bin"), big);
    EXPECT_EQ(readtext(out / "small.txt"), "s");
}

TEST(NumberedLump, BelowAndFromHundred)
{
    session.workingdir = "/w";
    session.gamebase = "/w/game";
    // Below 100 the number, padded to two digits, follows the extension letter on the game's base
    // path; from 100 on it becomes the file name in the working directory.
    EXPECT_EQ(numberedlumpname(5, "t"), "/w/game.t05");
    EXPECT_EQ(numberedlumpname(99, "p"), "/w/game.p99");
    EXPECT_EQ(numberedlumpname(100, "t"), "/w/100.t");
    EXPECT_EQ(numberedlumpname(123, "d"), "/w/123.d");
}

TEST(Archinym, FromLumpOrFromGameFileName)
{
    // Only the first line of the lump counts, without its line ending and in lower case, and
    // exactly 8 characters still fit. The fallback is the game file's name without folder and
    // extension.
    struct { const char* lump; const char* want; } cases[] = {
        {"MyGame\r\nsecond line\n", "mygame"},
        {"eightchr", "eightchr"},
        {"ninechars", "fallback"},     // longer than 8: the file name
        {"../x", "fallback"},           // would leave the working directory
        {nullptr, "fallback"},          // no archinym.lmp
    };
    for (auto& c : cases) {
        TempDir tmp(true);
        session.workingdir = tmp.path.string();
        session.gamepath = "/games/Fallback.RPG";
        if (c.lump) writefilebytes(tmp / "archinym.lmp", Bytes(c.lump, c.lump + std::strlen(c.lump)));
        setarchinym();
        EXPECT_EQ(session.archinym, c.want) << (c.lump ? c.lump : "(none)");
        EXPECT_EQ(session.gamebase, session.workingdir + "/" + c.want);
    }
}

TEST(Archinym, DisplayTitleFromBrowseTxt)
{
    TempDir tmp(true);
    session.workingdir = tmp.path.string();
    session.gamepath = "/games/x.rpg";
    EXPECT_EQ(gamedisplaytitle(), "/games/x.rpg");
    writefilebytes(tmp / "browse.txt", browselump("Long Title", "about"));
    EXPECT_EQ(gamedisplaytitle(), "Long Title");
    EXPECT_EQ(readbrowsetitle((tmp / "browse.txt").string(), 1), "about");

    Bytes rec(40, 'a');
    // The first two bytes are the title's length, low byte first. A length of 50 is cut to the 38
    // bytes that follow in the 40-byte record, and 0xffff gives an empty title, not the fallback
    // to the path.
    struct { uint8_t lo, hi; size_t want; } lengths[] = {{50, 0, 38}, {0xff, 0xff, 0}, {3, 0, 3}};
    for (auto& l : lengths) {
        rec[0] = l.lo;
        rec[1] = l.hi;
        writefilebytes(tmp / "browse.txt", rec);
        EXPECT_EQ(gamedisplaytitle().size(), l.want);
    }
}

// Start-up checks an archive (indexarchive) just before unpacking it, and the
// unpacking then follows the check's walk instead of reading the headers
// again: the outcome must be the same as a fresh walk, problems included.
TEST_F(ArchiveTest, UnpackingAfterTheCheckMatchesAFreshWalk)
{
    // A whole lump of 11 bytes, then one whose declared size of 25 equals the archive's length
    // although only 4 bytes of data follow.
    auto cut = [] {
        Bytes a;
        rawentry(a, "a.lmp", "a");
        rawentry(a, "x.lmp", 0, {});
        a.erase(a.end() - 4, a.end());
        uint8_t f[4];
        encodelumpsize(static_cast<uint32_t>(a.size() + 8), f);
        a.insert(a.end(), f, f + 4);
        a.insert(a.end(), {'d', 'a', 't', 'a'});
        return a;
    };
    auto with = [](std::initializer_list<std::pair<std::string, std::string>> lumps, const std::string& tail = "") {
        Bytes a;
        for (const auto& [name, text] : lumps) rawentry(a, name, text);
        a.insert(a.end(), tail.begin(), tail.end());
        return a;
    };
    Bytes toobig = with({{"a.lmp", "abc"}});
    rawentry(toobig, "big.lmp", 70000, {});
    rawentry(toobig, "after.lmp", "never");
    Bytes longname = with({{"a.gen", "a"}});
    rawentry(longname, std::string(51, 'X'), "never");
    rawentry(longname, "b.gen", "b");
    struct Case {
        const char* what;
        Bytes archive;
        std::string mask;
    };
    const Case cases[] = {
        {"whole", with({{"A.LMP", "a"}, {"b.lmp", "bb"}, {"a.lmp", "again"}}), ""},
        {"first match only", with({{"x.txt", "1"}, {"y.txt", "2"}, {"x.txt", "3"}}), "x.txt"},
        {"wildcard", with({{"a.gen", "1"}, {"b.txt", "2"}, {"c.gen", "3"}}), "*.gen"},
        {"size past the archive", toobig, ""},
        {"name too long", longname, ""},
        {"last lump cut short", cut(), ""},
        {"trailing name", with({{"a.lmp", "a"}}, std::string("tail.lmp") + '\0'), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writefilebytes(rpg, c.archive);
        // Puts the log and then each file's name and content into one string, so a single
        // comparison covers reports, names and data. Both runs start from an emptied out and no
        // log.
        auto outcome = [&](bool checkfirst) {
            fs::remove_all(out);
            fs::create_directory(out);
            fs::remove(tmp / "g_debug.txt");
            if (checkfirst) indexarchive(rpg.string());
            extractlumps(rpg.string(), c.mask, out.string());
            std::string seen = log();
            for (const auto& f : files()) seen += "\n" + f + "=" + readtext(out / f);
            return seen;
        };
        // Another archive checked last must not stand in for this one either.
        writefilebytes(tmp / "other.rpg", with({{"other.lmp", "o"}}));
        indexarchive((tmp / "other.rpg").string());
        // The fresh run has to come first: after outcome(true) the check's walk of this archive
        // would be on hand, and the run without a check could follow it.
        const std::string fresh = outcome(false);
        EXPECT_EQ(outcome(true), fresh);
    }
}

TEST_F(ArchiveTest, AnArchiveChangedAfterTheCheckIsWalkedAgain)
{
    Bytes before;
    rawentry(before, "a.lmp", "old");
    // The archives take 13 bytes for before, 15 for longer and 13 for samesize, so size alone
    // tells the first pair apart but not the second.
    Bytes longer;
    rawentry(longer, "a.lmp", "newer");
    Bytes samesize;
    rawentry(samesize, "b.lmp", "new");
    // Rewritten in place with another size, and replaced by a file of the
    // same size (another inode).
    writefilebytes(rpg, before);
    indexarchive(rpg.string());
    writefilebytes(rpg, longer);
    extractlumps(rpg.string(), "", out.string());
    EXPECT_EQ(files(), std::vector<std::string>{"a.lmp"});
    EXPECT_EQ(readtext(out / "a.lmp"), "newer");

    fs::remove(out / "a.lmp");
    writefilebytes(rpg, before);
    indexarchive(rpg.string());
    // Written beside the archive and renamed over it, because writing to rpg directly would keep
    // the same inode.
    writefilebytes(tmp / "next.rpg", samesize);
    fs::rename(tmp / "next.rpg", rpg);
    extractlumps(rpg.string(), "", out.string());
    EXPECT_EQ(files(), std::vector<std::string>{"b.lmp"});
    EXPECT_EQ(readtext(out / "b.lmp"), "new");
}
