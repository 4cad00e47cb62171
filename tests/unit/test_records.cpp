/*
 * Exercises the reading and writing of a game's binary files: word and byte records, text fields,
 * memory images, general data and working copies. The tests put small files with known bytes into
 * a temporary directory, call a loader or writer, and compare arrays, file bytes or the debug log.
 * Many arrays start out filled with a marker such as 7, 9 or 99, so that a word set to zero can be
 * told from one never touched.
 */
#include "data/gendata.h"
#include "data/records.h"

#include "gamefixture.h"
#include "gfx/video.h"
#include "platform/platform.h"
#include "recordwriter.h"
#include "state/gamestate.h"
#include "state/runopts.h"
#include "state/session.h"
#include "util/errors.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>

namespace fs = std::filesystem;

namespace {

struct RecordTest : ::testing::Test {
    TempDir tmp{true};
    void SetUp() override
    {
        // loadherorecord and loadgeneraldata take no path, so the session has to name the
        // directory and the prefix under which the tests put test.dt0 and test.gen.
        session.workingdir = tmp.path.string();
        session.archinym = "test";
        session.gamebase = session.workingdir + "/test";
        // The fatal-error screen goes on (any key but Escape) in these tests.
        setfatalerrorkeysource([] { return 57; });
    }
    // Returns the whole log with its line ends unchanged. If no log file exists, the stream yields
    // nothing and the result is an empty string, which is what the tests for silent failures
    // compare with.
    std::string log()
    {
        std::ifstream in(tmp / "g_debug.txt", std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    std::string file(const std::string& name) { return (tmp / name).string(); }
    void put(const std::string& name, const Bytes& b) { writefilebytes(tmp / name, b); }
};

} // namespace

TEST_F(RecordTest, RecordPositionsAndSignExtension)
{
    // Three 318-word records; word k of record r holds r * 1000 + k.
    std::vector<std::vector<int32_t>> recs(3, std::vector<int32_t>(318));
    // The value tells where a word came from: word 3 of record 2 is 2003, so a wrong record size
    // or start shows up as a different number.
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 318; ++k) recs[r][k] = r * 1000 + k;
    Bytes b = wordrecordfile(recs, 318);
    ASSERT_EQ(b.size(), 3u * 636);
    // Record 2 starts at byte 1272: put the extreme words there.
    b[1272] = 0xff; b[1273] = 0x7f;   // 32767
    // Words are stored low byte first, so these two bytes are 0x8000, which must come back as
    // -32768 and not 32768.
    b[1274] = 0x00; b[1275] = 0x80;   // -32768
    b[1276] = 0xff; b[1277] = 0xff;   // -1
    put("test.dt0", b);
    std::array<int32_t, 318> a{};
    ASSERT_TRUE(loadherorecord(a.data(), 318, 0));
    EXPECT_EQ(a[317], 317);
    ASSERT_TRUE(loadherorecord(a.data(), 318, 2));
    EXPECT_EQ(a[0], 32767);
    EXPECT_EQ(a[1], -32768);
    EXPECT_EQ(a[2], -1);
    EXPECT_EQ(a[3], 2003);
}

TEST_F(RecordTest, RecordPastTheEndLeavesArrayAndLogsNothing)
{
    put("five.bin", wordrecordfile(std::vector<std::vector<int32_t>>(5, {1, 2}), 2));
    std::array<int32_t, 2> a{7, 7};
    EXPECT_TRUE(readrecord(a, file("five.bin"), 2, 4));
    // The good read before this has filled the array with 1 and 2. The three refused reads (past
    // the end, before the start, no words) must leave those values, as the comparison below
    // checks.
    EXPECT_FALSE(readrecord(a, file("five.bin"), 2, 5));
    EXPECT_FALSE(readrecord(a, file("five.bin"), 2, -3));
    EXPECT_FALSE(readrecord(a, file("five.bin"), 0, 0));
    EXPECT_EQ(a, (std::array<int32_t, 2>{1, 2}));
    EXPECT_EQ(log(), "");
}

TEST_F(RecordTest, MissingFileZeroesAndLogsOneLine)
{
    // Only three words are asked for, so the fourth keeps its 5. A missing file clears the words,
    // unlike a record past the end of an existing file.
    std::array<int32_t, 4> a{5, 5, 5, 5};
    EXPECT_FALSE(readrecord(a.data(), 4, file("none.dt1"), 3, 7));
    EXPECT_EQ(a, (std::array<int32_t, 4>{0, 0, 0, 5}));
    EXPECT_EQ(log(), "File not found loading record 7 from " + file("none.dt1") + "\n");
}

TEST_F(RecordTest, ReadsStopAtTheBufferCapacity)
{
    put("w.bin", wordrecordfile({{1, 2, 3, 4}}, 4));
    std::array<int32_t, 4> a{9, 9, 9, 9};
    // The second argument is the buffer's capacity and the fourth the record's size. A record of
    // four words still counts as read when only two fit.
    EXPECT_TRUE(readrecord(a.data(), 2, file("w.bin"), 4, 0));
    EXPECT_EQ(a, (std::array<int32_t, 4>{1, 2, 9, 9}));
    std::array<int32_t, 3> z{9, 9, 9};
    // Clearing obeys the capacity as well: 100 words are asked for, two are zeroed and the third
    // keeps its 9.
    readrecord(z.data(), 2, file("missing"), 100, 0);
    EXPECT_EQ(z, (std::array<int32_t, 3>{0, 0, 9}));
}

TEST_F(RecordTest, RecordSetReadsEachRecordAsReadrecordDoes)
{
    // Five 3-word records and a stray byte; the set covers the first six.
    std::vector<std::vector<int32_t>> recs;
    for (int r = 0; r < 5; ++r) recs.push_back({r * 10 + 1, -(r + 1), 32767 - r});
    Bytes b = wordrecordfile(recs, 3);
    b.push_back(0x42);
    put("set.bin", b);
    // Five records take 30 bytes, so index 5 lands on the stray byte and must behave as a record
    // past the end, even though the set was asked to cover it.
    const RecordSet set(file("set.bin"), 3, 6);
    for (int i : {-2, -1, 0, 2, 4, 5}) {
        std::array<int32_t, 3> got{9, 9, 9}, want{9, 9, 9};
        EXPECT_EQ(set.read(got.data(), 3, i), readrecord(want.data(), 3, file("set.bin"), 3, i)) << i;
        EXPECT_EQ(got, want) << i;
    }
    // Past the records it covers, the set has none.
    std::array<int32_t, 3> a{9, 9, 9};
    // The file does hold record 3, but a set made for two records must refuse it and leave the
    // array alone.
    EXPECT_FALSE(RecordSet(file("set.bin"), 3, 2).read(a.data(), 3, 3));
    EXPECT_EQ(a, (std::array<int32_t, 3>{9, 9, 9}));
    EXPECT_EQ(log(), "");
    // A missing file clears and logs for every record read, as readrecord does.
    const RecordSet none(file("none.dt0"), 3, 4);
    EXPECT_FALSE(none.read(a.data(), 3, 1));
    EXPECT_FALSE(none.read(a.data(), 3, 2));
    EXPECT_EQ(a, (std::array<int32_t, 3>{0, 0, 0}));
    EXPECT_EQ(log(), "File not found loading record 1 from " + file("none.dt0") + "\nFile not found loading record 2 from " +
                         file("none.dt0") + "\n");
}

TEST_F(RecordTest, ConsecutiveReadsAndWritesAtCurrentPosition)
{
    // 70000 is 0x11170 and only its low 16 bits are stored: 0x1170, written as 70 11 and read back
    // as 4464.
    std::array<int32_t, 2> w{70000, -2};
    writerecord(w, file("r.bin"), 2, 1);   // grows the file: record 0 is zeros
    EXPECT_EQ(readfilebytes(tmp / "r.bin"), (Bytes{0, 0, 0, 0, 0x70, 0x11, 0xfe, 0xff}));
    std::FILE* f = std::fopen(file("r.bin").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::array<int32_t, 2> a{};
    // Index -1 reads on from the file's current position, so the first call gets record 0, the
    // second record 1, and the third finds the end of the file.
    EXPECT_TRUE(readrecordfrom(a.data(), 2, f, 2, -1));
    EXPECT_EQ(a, (std::array<int32_t, 2>{0, 0}));
    EXPECT_TRUE(readrecordfrom(a.data(), 2, f, 2, -1));
    EXPECT_EQ(a, (std::array<int32_t, 2>{4464, -2}));
    EXPECT_FALSE(readrecordfrom(a.data(), 2, f, 2, -1));
    std::fclose(f);
}

TEST_F(RecordTest, BinsizeVariants)
{
    // Id 1 falls back to 64 and the others to 0 when their word is missing or only half there:
    // three bytes give 80 for id 0 and still 64 for id 1. These words are unsigned, so ff ff is
    // 65535 and not -1.
    struct { const char* what; std::optional<Bytes> file; std::array<int, 4> want; } cases[] = {
        {"missing", std::nullopt, {0, 64, 0, 0}},
        {"two bytes", Bytes{0x78, 0x00}, {120, 64, 0, 0}},
        {"three bytes", Bytes{0x50, 0x00, 0x01}, {80, 64, 0, 0}},
        {"whole", Bytes{1, 0, 2, 0, 3, 0, 0xff, 0xff}, {1, 2, 3, 65535}},
    };
    for (auto& c : cases) {
        fs::remove(tmp / "binsize.bin");
        if (c.file) put("binsize.bin", *c.file);
        for (int id = 0; id < 4; ++id) EXPECT_EQ(storedrecordsize(id), c.want[id]) << c.what << " id " << id;
    }
    // Words a buffer needs: the larger size, halved, an odd count to even.
    struct { int stored; int words; } w[] = {{0, 60}, {100, 60}, {121, 60}, {123, 62}, {200, 100}};
    // Small or missing sizes still give 60 words. Above that the count follows the stored size:
    // 123 bytes halve to 61, which becomes 62.
    for (auto& c : w) {
        put("binsize.bin", binsizelump({c.stored}));
        EXPECT_EQ(recordwords(0), c.words) << c.stored;
    }
    EXPECT_EQ(storedrecordsize(4), 0);
}

TEST_F(RecordTest, AttackRecordJoinsTheExtension)
{
    // The stored extension is 8 bytes, yet the buffer reserves the 60-word minimum after the 40
    // base words, plus one more. Words 40 to 43 are loaded, word 44 is cleared, and the rest keep
    // their -5.
    put("binsize.bin", binsizelump({8}));   // 4 extension words
    put("test.dt6", wordrecordfile({std::vector<int32_t>(40, 1), std::vector<int32_t>(40, 2)}, 40));
    put("attack.bin", wordrecordfile({{10, 11, 12, 13}, {20, 21, 22, 23}}, 4));
    std::vector<int32_t> a(attackrecordwords(), -5);
    ASSERT_EQ(a.size(), 40u + 60 + 1);
    loadattackrecord(a.data(), static_cast<int>(a.size()), 1);
    EXPECT_EQ(a[39], 2);
    EXPECT_EQ((std::vector<int32_t>(a.begin() + 40, a.begin() + 45)), (std::vector<int32_t>{20, 21, 22, 23, 0}));
    EXPECT_EQ(a[45], -5);   // beyond the stored part + 1: untouched
}

TEST_F(RecordTest, ByteRecordsIntoTheArray)
{
    put("b.bin", Bytes{1, 2, 3, 0xff, 0xff, 9});
    std::array<int32_t, 4> a{7, 7, 7, 7};
    // The target and the record size of 3 bytes stay in force for the loads that follow. Bytes 1
    // and 2 make 1 + 2 * 256 = 513, and the odd last byte fills a word of its own.
    setrecordtarget(a.data(), 4, 3, -1);
    loadrecordbytes(file("b.bin"), 0, 0);
    EXPECT_EQ(a, (std::array<int32_t, 4>{513, 3, 7, 7}));
    loadrecordbytes(file("b.bin"), 1, 0);
    EXPECT_EQ(a, (std::array<int32_t, 4>{-1, 9, 7, 7}));
    loadrecordbytes(file("b.bin"), 5, 0);        // past the end: zeros, never old data
    EXPECT_EQ(a, (std::array<int32_t, 4>{0, 0, 7, 7}));
    a[0] = 4;
    loadrecordbytes(file("missing"), 0, 0);       // missing file: nothing happens
    EXPECT_EQ(a[0], 4);

    // Two words take four bytes, 1, 2, 3 and 0xff. The second pair is 0xff03, or -253, and the
    // marker words after them must survive.
    setrecordtarget(a.data(), 2, 8, -1);          // record larger than the buffer
    loadrecordbytes(file("b.bin"), 0, 0);
    EXPECT_EQ(a, (std::array<int32_t, 4>{513, -253, 7, 7}));

    // Record 1 of 3 bytes starts at offset 3, so the new file begins with three zeros. The last
    // word gives only its low byte, C.
    std::array<int32_t, 2> s{0x4241, 0x43};
    setrecordtarget(s.data(), 2, 3, -1);
    saverecordbytes(file("s.bin"), 1, 0);
    EXPECT_EQ(readfilebytes(tmp / "s.bin"), (Bytes{0, 0, 0, 'A', 'B', 'C'}));
}

TEST_F(RecordTest, ByteRecordsIntoAPage)
{
    Bytes rec(640, 0);
    for (size_t k = 0; k < rec.size(); ++k) rec[k] = static_cast<uint8_t>(k);
    put("p.bin", rec);
    runopts.headless = true;
    platform::setheadless(true);   // pages without a window
    initgraphics();
    vpage(2).fill(0xee);
    // With no array, the last argument picks the page, and the third argument of loadrecordbytes
    // is the row to start on. The record is larger than the one row left, so only 320 pixels may
    // be written.
    setrecordtarget(nullptr, 0, 1000, 2);
    loadrecordbytes(file("p.bin"), 0, 199);       // the last row: the rest of the page
    EXPECT_EQ(vpage(2)[199 * 320], 0);
    EXPECT_EQ(vpage(2)[199 * 320 + 319], 319 % 256);
    EXPECT_EQ(vpage(2)[198 * 320 + 319], 0xee);
    setrecordtarget(nullptr, 0, 320, 2);
    loadrecordbytes(file("p.bin"), 1, 3);          // the second 320 bytes
    EXPECT_EQ(vpage(2)[3 * 320], 320 % 256);
    loadrecordbytes(file("p.bin"), 5, 4);          // past the end: pixels stay
    EXPECT_EQ(vpage(2)[4 * 320], 0xee);
    loadrecordbytes(file("p.bin"), 0, 200);        // off the page: nothing
    setrecordtarget(nullptr, 0, 320, 7);
    loadrecordbytes(file("p.bin"), 0, 0);          // no such page: nothing
    closegraphics();
}

TEST_F(RecordTest, TextReaders)
{
    std::vector<int32_t> rec;
    setpackedtext(rec, 1, "Hello");
    EXPECT_EQ(readpackedtext(rec.data(), static_cast<int>(rec.size()), 1, 30), "Hello");
    EXPECT_EQ(readpackedtext(rec.data(), static_cast<int>(rec.size()), 1, 3), "Hel");
    rec[1] = 500;   // a length past the record reads only what is there
    // Two characters share a word, so Hello takes three words and a zero pads the last. The
    // explicit length of 6 keeps that zero in the expected string.
    EXPECT_EQ(readpackedtext(rec.data(), static_cast<int>(rec.size()), 1, 1000), std::string("Hello\0", 6));

    std::vector<int32_t> item(100, 'x');
    item[0] = 40;
    EXPECT_EQ(readwidetext(item.data(), 100, 0, 20, 0).size(), 20u);
    std::vector<int32_t> atk(40, 0);
    // The length goes into word 24, one word is skipped, and the characters fill words 26 to 29.
    // Word 27 therefore holds the i that is lost below.
    setwidetext(atk, 24, "Fire", 1);
    atk[27] = 300;   // not a character: skipped
    EXPECT_EQ(readwidetext(atk.data(), 40, 24, 10, 1), "Fre");
    EXPECT_EQ(readwidetext(atk.data(), 40, 39, 10, 5), "");
    EXPECT_EQ(readwidetext(atk.data(), 40, 40, 10, 0), "");

    // Here four characters share a word, lowest byte first: 0x64636261 is abcd. A length that is
    // too large gives the 8 bytes of the two words, a negative one gives no text.
    std::array<int32_t, 3> st{6, 0x64636261, 0x6665};
    EXPECT_EQ(readscripttext(st.data(), 3, 0), "abcdef");
    st[0] = 1 << 30;
    EXPECT_EQ(readscripttext(st.data(), 3, 0).size(), 8u);
    st[0] = -1;
    EXPECT_EQ(readscripttext(st.data(), 3, 0), "");

    std::array<int32_t, 3> b{0, 0, 0x7777};
    // The offset counts bytes, so the a goes into the high half of word 0, and b with 0xff fills
    // word 1.
    copytexttobytes("ab\xff", b.data(), 3, 1);
    EXPECT_EQ(b[0], 'a' << 8);
    EXPECT_EQ(b[1], static_cast<int16_t>(0xff62));   // a completed pair, sign-extended
    EXPECT_EQ(copybytestotext(b.data(), 3, 1, 3), "ab\xff");
    // Three words hold six bytes, so from offset 4 only two characters fit.
    copytexttobytes("toolong", b.data(), 3, 4);
    EXPECT_EQ(copybytestotext(b.data(), 3, 4, 10), "to");
}

TEST_F(RecordTest, MemoryImageLengthRule)
{
    // Words read for a length field: length / 2 - 1 rounded half to even, + 1.
    struct { int length; int words; } cases[] = {{6, 3}, {7, 3}, {5, 3}, {3, 1}, {2, 1}, {1, 1}, {0, 0}, {-4, 0}};
    for (auto& c : cases) {
        std::vector<int32_t> words = {1, 2, 3, -4, 5};
        put("m.img", memimagebytes(words, c.length < 0 ? 0 : c.length));
        if (c.length < 0) {
            // The length field at bytes 5 and 6 is patched to -4 by hand, and two words are added
            // so that there is data which must not be read.
            Bytes b = readfilebytes(tmp / "m.img");
            b[5] = static_cast<uint8_t>(c.length & 255);
            b[6] = 0xff;
            b.insert(b.end(), {1, 0, 2, 0});
            put("m.img", b);
        }
        std::array<int32_t, 6> a{};
        a.fill(99);
        loadmemimage(file("m.img"), a.data(), 6, "image missing");
        // Counts the words before the first 99, which works because no stored word has that value.
        int read = 0;
        while (read < 6 && a[read] != 99) ++read;
        EXPECT_EQ(read, c.words) << "length " << c.length;
    }
    put("m.img", memimagebytes({1, 2, 3, 4}));
    std::array<int32_t, 3> small{};
    small.fill(99);
    loadmemimage(file("m.img"), small.data(), 2, "x");
    EXPECT_EQ(small, (std::array<int32_t, 3>{1, 2, 99}));
}

TEST_F(RecordTest, MemoryImageMissingOrBadMark)
{
    std::array<int32_t, 2> a{5, 5};
    // A missing image leaves the array as it was, whereas a missing record file clears it.
    loadmemimage(file("nothing"), a.data(), 2, "palette missing");
    EXPECT_EQ(a, (std::array<int32_t, 2>{5, 5}));
    Bytes b = memimagebytes({-3, 4});
    b[0] = 0;   // bad mark: after the screen, reading goes on
    put("bad.img", b);
    loadmemimage(file("bad.img"), a.data(), 2, "palette missing");
    EXPECT_EQ(a, (std::array<int32_t, 2>{-3, 4}));
}

TEST_F(RecordTest, SaveMemoryImageKnownBytes)
{
    std::array<int32_t, 2> a{0x1234, 0x56};
    // The last argument is a length in bytes, so 3 cuts off the high byte of the second word. The
    // seven bytes before the data are the mark, four zero-or-filler bytes and the length.
    savememimage(file("s.img"), a.data(), 2, 3);
    EXPECT_EQ(readfilebytes(tmp / "s.img"), (Bytes{0xfd, 0x99, 0x99, 0, 0, 3, 0, 0x34, 0x12, 0x56}));
    // The capacity of one word keeps 0x56 out, and zeros fill the length up to 4 bytes.
    savememimage(file("s.img"), a.data(), 1, 4);   // past the array: 0
    EXPECT_EQ(readfilebytes(tmp / "s.img"), (Bytes{0xfd, 0x99, 0x99, 0, 0, 4, 0, 0x34, 0x12, 0, 0}));
}

TEST_F(RecordTest, GeneralDataSizeFollowsTheFile)
{
    struct { size_t words; int want; } cases[] = {{10, 10}, {500, 199}, {0, 0}};
    for (auto& c : cases) {
        std::vector<int32_t> w(c.words);
        // Word k holds k - 3, so the last word kept is the size minus 4: 195 when 500 words are
        // cut to 199.
        for (size_t k = 0; k < w.size(); ++k) w[k] = static_cast<int32_t>(k) - 3;
        put("test.gen", generaldatalump(w));
        // A size that matches no case, so the size checked below must come from the file.
        gen.resize(105);
        loadgeneraldata();
        ASSERT_EQ(gen.size(), c.want) << c.words;
        if (c.want) {
            EXPECT_EQ(gen[0], -3);
            EXPECT_EQ(gen[c.want - 1], c.want - 4);
        }
    }
    Bytes odd = generaldatalump({1, 2});
    odd.push_back(7);   // half a word does not count
    put("test.gen", odd);
    loadgeneraldata();
    EXPECT_EQ(gen.size(), 2);
}

TEST_F(RecordTest, GeneralDataMissingKeepsWhatIsThere)
{
    gen.resize(3);
    gen[1] = 42;
    loadgeneraldata();
    EXPECT_EQ(gen.size(), 3);
    EXPECT_EQ(gen[1], 42);
}

TEST_F(RecordTest, WorkingCopiesOfEnemiesAndFormations)
{
    put("test.dt1", wordrecordfile({{1}, {2}}, 160));
    put("test.for", Bytes(80, 3));
    // A stale working copy, which copyworkingrecords has to replace.
    put("dt1.tmp", Bytes{9});
    copyworkingrecords();
    EXPECT_EQ(readfilebytes(tmp / "dt1.tmp"), readfilebytes(tmp / "test.dt1"));
    EXPECT_EQ(readfilebytes(tmp / "for.tmp"), Bytes(80, 3));
    std::array<int32_t, 160> e{};
    ASSERT_TRUE(loadenemyrecord(e.data(), 160, 1, true));
    EXPECT_EQ(e[0], 2);
}
