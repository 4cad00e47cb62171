// BAM to MIDI, against MIDI bytes worked out by hand, and the kit's notation.
#include "audio/bam.h"
#include "bam.h"
#include "buildsteps.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

namespace {
using Bytes = std::vector<uint8_t>;

// No end command is added after the four signature bytes, so a case can stop short on purpose.
Bytes cbmf(std::initializer_list<uint8_t> cmds)
{
    Bytes b{'C', 'B', 'M', 'F'};
    b.insert(b.end(), cmds);
    return b;
}

Bytes cat(std::initializer_list<Bytes> parts)
{
    Bytes r;
    for (const auto& p : parts) r.insert(r.end(), p.begin(), p.end());
    return r;
}

Bytes rep(const Bytes& b, int n)
{
    Bytes r;
    for (int i = 0; i < n; ++i) r.insert(r.end(), b.begin(), b.end());
    return r;
}

// The header and track start every conversion writes, then the track.
Bytes midifile(const Bytes& track)
{
    // "MThd" with its 6-byte body: format 0, one track, 0x25 = 37 ticks per quarter note; then
    // "MTrk". These 18 bytes and the 4-byte length below make up the 22 that the size checks
    // further down subtract.
    Bytes r{0x4D, 0x54, 0x68, 0x64, 0, 0, 0, 6, 0, 0, 0, 1, 0, 0x25, 0x4D, 0x54, 0x72, 0x6B};
    uint32_t n = static_cast<uint32_t>(track.size());
    // MIDI lengths are stored most significant byte first, whatever the byte order of the machine.
    r.insert(r.end(), {uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)});
    r.insert(r.end(), track.begin(), track.end());
    return r;
}

// A refused song is recorded as a failure, but the test goes on and compares whatever was written.
// Without cutout the cut message is dropped, so a test that cares about cuts has to pass it.
Bytes convert(const Bytes& bam, std::string* cutout = nullptr)
{
    Bytes out;
    std::string cut;
    EXPECT_TRUE(bamtomidi(bam.data(), bam.size(), out, cut));
    if (cutout) *cutout = cut;
    return out;
}

const Bytes end0{0x00, 0xFF, 0x2F, 0x00};
// A BAM note-off names only its channel, while MIDI needs the note too, so the converter must
// repeat the last note started there (0x3C here).
const Bytes on0{0x00, 0x90, 0x3C, 0x60}, off0{0x00, 0x80, 0x3C, 0x40};
// Controller 111 on channel 0, expected once where label 0 is set, however often the section after
// it repeats.
const Bytes mark{0x00, 0xB0, 0x6F, 0x7F};
// Entry 0 of bank A and of bank B. A song carries the whole 11-byte definition rather than a
// program number, so the converter has to look the program up.
const Bytes pianoA{33, 49, 79, 128, 242, 114, 82, 115, 0, 0, 6};
const Bytes pianoB{2, 1, 80, 14, 241, 210, 80, 118, 0, 0, 6};

TEST(Bam, SmallestSongIsWholeFileOfKnownBytes)
{
    Bytes want{0x4D, 0x54, 0x68, 0x64, 0x00, 0x00, 0x00, 0x06, 0x00, 0x00, 0x00, 0x01, 0x00, 0x25,
               0x4D, 0x54, 0x72, 0x6B, 0x00, 0x00, 0x00, 0x04, 0x00, 0xFF, 0x2F, 0x00};
    EXPECT_EQ(convert(cbmf({0x00})), want);
}

struct BamCase {
    const char* name;
    Bytes bam;
    // Track bytes only; midifile adds the header and length before the comparison.
    Bytes track;
};

TEST(Bam, ConvertsSongsToHandWorkedTracks)
{
    // The low four bits of a command below 0x80 are its channel or label. A byte from 0x80 up
    // waits (byte - 127) * 4 ticks: 0x81 and 0x82 are 2 + 3 units, so 20 ticks, and thirty-two
    // 0xFF are 32 * 128 * 4 = 16384. A jump count is the number of extra passes, so count 2 gives
    // three.
    const BamCase cases[] = {
        {"waits 129 and 130 give delta 20", cbmf({0x81, 0x82, 0x10, 0x3C, 0x20, 0x00}),
         {0x14, 0x90, 0x3C, 0x60, 0x00, 0x80, 0x3C, 0x40, 0x00, 0xFF, 0x2F, 0x00}},
        {"delta 128 takes two bytes", cbmf({0x9F, 0x10, 0x3C, 0x00}), {0x81, 0x00, 0x90, 0x3C, 0x60, 0x00, 0xFF, 0x2F, 0x00}},
        {"delta 16384 takes three bytes", cat({cbmf({}), Bytes(32, 0xFF), {0x10, 0x3C, 0x00}}),
         {0x81, 0x80, 0x00, 0x90, 0x3C, 0x60, 0x00, 0xFF, 0x2F, 0x00}},
        {"jump count 2 plays the section three times", cbmf({0x50, 0x10, 0x3C, 0x20, 0x60, 0x02, 0x00}),
         cat({mark, rep(cat({on0, off0}), 3), end0})},
        {"jump to an unset label is ignored, count consumed", cbmf({0x61, 0x05, 0x10, 0x3C, 0x00}), cat({on0, end0})},
        {"label on another channel writes no mark; count 1 plays twice", cbmf({0x53, 0x10, 0x40, 0x20, 0x63, 0x01, 0x00}),
         cat({rep({0x00, 0x90, 0x40, 0x60, 0x00, 0x80, 0x40, 0x40}, 2), end0})},
        {"count 0 plays once", cbmf({0x50, 0x10, 0x3C, 0x60, 0x00, 0x00}), cat({mark, on0, end0})},
        {"count 254 is ignored", cbmf({0x50, 0x10, 0x3C, 0x60, 0xFE, 0x00}), cat({mark, on0, end0})},
        {"inner jump re-armed on each outer pass", cbmf({0x50, 0x51, 0x10, 0x3C, 0x61, 0x01, 0x60, 0x01, 0x00}),
         cat({mark, rep(on0, 4), end0})},
        {"endless jump then return", cbmf({0x50, 0x10, 0x3C, 0x20, 0x60, 0xFF, 0x70, 0x00}),
         cat({mark, rep(cat({on0, off0}), 2), end0})},
        {"unknown instrument is program 0", cat({cbmf({0x31}), Bytes(11, 0xEE), {0x00}}), {0x00, 0xC1, 0x00, 0x00, 0xFF, 0x2F, 0x00}},
        {"bank A entry 0 is program 0", cat({cbmf({0x32}), pianoA, {0x00}}), {0x00, 0xC2, 0x00, 0x00, 0xFF, 0x2F, 0x00}},
        {"bank B entry 0 maps to program 1", cat({cbmf({0x83, 0x3F}), pianoB, {0x00}}), {0x10, 0xCF, 0x01, 0x00, 0xFF, 0x2F, 0x00}},
        {"command 64+c is skipped, waits around it add", cbmf({0x81, 0x45, 0x81, 0x10, 0x3C, 0x00}),
         {0x10, 0x90, 0x3C, 0x60, 0x00, 0xFF, 0x2F, 0x00}},
        {"a wait before the end delays the end of track", cbmf({0x83, 0x00}), {0x10, 0xFF, 0x2F, 0x00}},
        {"end of file ends the song", cbmf({0x10, 0x3C}), cat({on0, end0})},
        {"anything after end of song is unread", cbmf({0x00, 0x10, 0x3C}), end0},
        {"channel 10 remembers its note", cbmf({0x1A, 0x45, 0x2A, 0x00}), {0x00, 0x9A, 0x45, 0x60, 0x00, 0x8A, 0x45, 0x40, 0x00, 0xFF, 0x2F, 0x00}},
    };
    for (const auto& c : cases) {
        std::string cut;
        EXPECT_EQ(convert(c.bam, &cut), midifile(c.track)) << c.name;
        // An unset label, a count of 254 or an unknown instrument is tolerated input, not a cut,
        // so the message must stay empty for those cases too.
        EXPECT_EQ(cut, "") << c.name;
    }
}

TEST(Bam, NotBamGivesNothing)
{
    // Starts filled, to show that a refused file also clears the output.
    Bytes out{1, 2, 3};
    std::string cut;
    const Bytes notbam{'M', 'T', 'h', 'd', 0};
    EXPECT_FALSE(bamtomidi(notbam.data(), notbam.size(), out, cut));
    EXPECT_TRUE(out.empty());
    // Three bytes cannot hold the signature, so the length alone must lead to a refusal.
    EXPECT_FALSE(bamtomidi(notbam.data(), 3, out, cut));
}

// Outside data: every conversion ends with a closed track of bounded size,
// and says what it cut.
TEST(Bam, BadInputEndsWithClosedBoundedTrack)
{
    Bytes endless8;   // eight nested loops of 254 passes each: far beyond any bound
    endless8 = cbmf({});
    for (int c = 0; c < 8; ++c) endless8.push_back(static_cast<uint8_t>(0x50 + c));
    Bytes loud = endless8;
    loud.insert(loud.end(), {0x10, 0x3C, 0x20});
    // Labels close in reverse order so that the loops nest; 254 passes at eight levels are about
    // 1.7e19. The copy for loud was taken before any jump was added, so its note sits in the
    // innermost loop and the track limit is reached before the command limit.
    for (int c = 7; c >= 0; --c) {
        endless8.insert(endless8.end(), {static_cast<uint8_t>(0x60 + c), 253});
        loud.insert(loud.end(), {static_cast<uint8_t>(0x60 + c), 253});
    }
    // The long delay is 524289 waits of 512 ticks, 268435968 in all, just past the largest delta
    // of 268435455. cutword tells which limit must have stopped or altered the song.
    struct Bad {
        const char* name;
        Bytes bam;
        const char* cutword;
    } cases[] = {
        {"truncated note", cbmf({0x10}), "truncated"},
        {"truncated instrument", cbmf({0x30, 1, 2, 3}), "truncated"},
        {"truncated jump", cbmf({0x50, 0x60}), "truncated"},
        {"delay beyond the largest delta", cat({cbmf({}), Bytes(524289, 0xFF), {0x00}}), "delay"},
        {"nested loops without notes", endless8, "commands"},
        {"nested loops with notes", loud, "track"},
        {"note number above 127", cbmf({0x10, 0xC8, 0x00}), "note"},
    };
    for (const auto& c : cases) {
        std::string cut;
        Bytes out = convert(c.bam, &cut);
        // 22 bytes of header and a 4-byte end event are the least a closed track can have. This
        // must stop the test on failure, since the lines below index into out.
        ASSERT_GE(out.size(), 26u) << c.name;
        EXPECT_LE(out.size(), 22 + bamtracklimit) << c.name;
        // The stored length has to match the bytes that follow even after a cut, or a player would
        // misread the track.
        uint32_t len = uint32_t(out[18]) << 24 | uint32_t(out[19]) << 16 | uint32_t(out[20]) << 8 | out[21];
        EXPECT_EQ(len, out.size() - 22) << c.name;
        EXPECT_EQ(Bytes(out.end() - 3, out.end()), Bytes({0xFF, 0x2F, 0x00})) << c.name;
        EXPECT_NE(cut.find(c.cutword), std::string::npos) << c.name << ": " << cut;
    }
    // The shortened delay is the largest 4-byte quantity; the folded note keeps its low 7 bits.
    EXPECT_EQ(convert(cat({cbmf({}), Bytes(524289, 0xFF), {0x00}})), midifile({0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0x2F, 0x00}));
    EXPECT_EQ(convert(cbmf({0x10, 0xC8, 0x00})), midifile({0x00, 0x90, 0x48, 0x60, 0x00, 0xFF, 0x2F, 0x00}));
}

// A caller's smaller command bound cuts where it says, with the notes so far kept.
TEST(Bam, CallerCommandBound)
{
    const Bytes song = cbmf({0x50, 0x10, 0x3C, 0x20, 0x60, 0xFF, 0x00});   // an endless loop of one note
    Bytes out;
    std::string cut;
    // The seventh command falls after the second note-off and before a third note could start, so
    // exactly two passes are kept and the track is still closed.
    ASSERT_TRUE(bamtomidi(song.data(), song.size(), out, cut, 7));
    EXPECT_EQ(cut, "more than 7 commands (a loop that never ends?)");
    EXPECT_EQ(out, midifile(cat({mark, on0, off0, on0, off0, end0})));
}

TEST(Bam, VariableLengthNumbers)
{
    // Seven bits per byte, highest group first, with the top bit set on all but the last: 0x2000
    // is 64 * 128 + 0, giving 0xC0 0x00. The values sit on the edges where the length changes.
    const std::pair<uint32_t, Bytes> cases[] = {
        {0, {0x00}}, {0x7F, {0x7F}}, {0x80, {0x81, 0x00}}, {0x2000, {0xC0, 0x00}},
        {0x3FFF, {0xFF, 0x7F}}, {0x200000, {0x81, 0x80, 0x80, 0x00}}, {0x0FFFFFFF, {0xFF, 0xFF, 0xFF, 0x7F}},
    };
    for (const auto& [v, want] : cases) {
        Bytes out;
        writevlq(out, v);
        EXPECT_EQ(out, want) << v;
    }
}

TEST(Bam, CacheNameUsesSizeModulo4096InHex)
{
    // 5000 - 4096 = 904, which is 388 in hex; the digits are lower case and not padded.
    EXPECT_EQ(bamcachename("/w/demo.5", 5000), "/w/demo.5-388.bmd");
    EXPECT_EQ(bamcachename("x.1", 4096), "x.1-0.bmd");
    EXPECT_EQ(bamcachename("x.1", 4095), "x.1-fff.bmd");
}

TEST(Bam, BankEntriesAreDistinctSoEachDefinitionHasOneProgram)
{
    std::set<OplInstrument> seen;
    for (const auto& d : bamBankA()) seen.insert(d);
    for (const auto& d : bamBankB()) seen.insert(d);
    // Two banks of 128; a duplicate would shrink the set and make the lookup from definition to
    // program ambiguous.
    EXPECT_EQ(seen.size(), 256u);
    for (int p = 0; p < 128; ++p) EXPECT_EQ(bamprogram(bamBankA()[p].data()), p);
    for (int p = 0; p < 128; ++p) EXPECT_EQ(bamprogram(bamBankB()[p].data()), bankBprograms[p]);
    // A definition one byte away from an entry (in its first or last byte)
    // that is no entry itself is no instrument.
    for (const auto& d : seen)
        for (int at : {0, 10}) {
            OplInstrument near = d;
            near[at] = static_cast<uint8_t>(near[at] + 1);
            // A changed definition may happen to equal another entry, which rightly has its own
            // program, so those are left out.
            if (!seen.count(near)) {
                EXPECT_EQ(bamprogram(near.data()), 0);
            }
        }
}

TEST(Bam, ConvertbamWritesBesideInputOrNothing)
{
    namespace fs = std::filesystem;
    // The process id keeps test runs at the same time out of each other's files.
    fs::path dir = fs::temp_directory_path() / ("vdbam" + std::to_string(::getpid()));
    fs::create_directories(dir);
    auto write = [](const fs::path& p, const Bytes& b) {
        // The temporary stream closes at the end of this statement, so the bytes are on file
        // before convertbam opens it.
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    };
    auto read = [](const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    write(dir / "song.7", cbmf({0x00}));
    convertbam((dir / "song.7").string());
    // Without an output name, ".mid" is appended to the full input name.
    EXPECT_EQ(read(dir / "song.7.mid"), midifile(end0));
    write(dir / "fake.7", {'R', 'I', 'F', 'F'});
    convertbam((dir / "fake.7").string(), (dir / "out.mid").string());
    EXPECT_FALSE(fs::exists(dir / "out.mid"));
    fs::remove_all(dir);
}

// The kit's notation, against BAM bytes worked out by hand.
TEST(BamText, CompilesBlocksLabelsAndJumps)
{
    const char* text =
        "# a two-channel phrase\n"
        "instrument 0 0\n"
        "label 0\n"
        "0: C4/2 E4/1   # comment after notes\n"
        "1: G3/3\n"
        "jump 0 1\n";
    // Both channel lines form one block on a shared timeline: C4 and G3 start together, C4 ends
    // after 2 units, E4 fills the third, and both channels stop at 3.
    Bytes want = cat({cbmf({0x30}), pianoA,
                      {0x50, 0x10, 0x3C, 0x11, 0x37, 0x81, 0x20, 0x10, 0x40, 0x80, 0x20, 0x21, 0x60, 0x01, 0x00}});
    EXPECT_EQ(compilebamtext(text, "t"), want);

    // One wait byte covers at most 128 units, so the rest of 130 becomes 0xFF (128) and 0x81 (2).
    EXPECT_EQ(compilebamtext("0: F#3/1 Bb2 r/130 n100/1\n", "t"),
              cbmf({0x10, 54, 0x80, 0x20, 0x10, 46, 0x80, 0x20, 0xFF, 0x81, 0x10, 100, 0x80, 0x20, 0x00}));
    // The final 0x00 is appended even after an explicit end, hence two of them.
    EXPECT_EQ(compilebamtext("wait 200\nlabel 2\njump 2 forever\nreturn\nend\n", "t"),
              cbmf({0xFF, 0xC7, 0x52, 0x62, 0xFF, 0x70, 0x00, 0x00}));
}

TEST(BamText, ErrorsNameTheLine)
{
    // Blank lines count towards the line number. G#9 would be note 128, one above the MIDI range,
    // and 254 is a count the converter ignores.
    const std::pair<const char*, const char*> cases[] = {
        {"label 0\nplay 3\n", "t:2:"},
        {"16: C4\n", "t:1:"},
        {"0: C4\n0: E4\n", "t:2:"},
        {"\n\n0: H4\n", "t:3:"},
        {"0: G#9\n", "t:1:"},
        {"jump 0 254\n", "t:1:"},
        {"instrument 0 128\n", "t:1:"},
        {"0: C4/0\n", "t:1:"},
    };
    for (const auto& [text, where] : cases) {
        try {
            compilebamtext(text, "t");
            ADD_FAILURE() << "no error for: " << text;
        } catch (const BuildError& e) {
            // rfind from position 0 tests for a prefix: the message must begin with the place.
            EXPECT_EQ(std::string(e.what()).rfind(where, 0), 0u) << e.what();
        }
    }
}

TEST(BamText, KitSongPlaysThroughTheConverter)
{
    Bytes bam = compilebamtext("instrument 1 0\nlabel 0\n1: C4/1\njump 0 1\n", "t");
    // One unit in the text is 4 ticks in the track, and count 1 plays the note twice.
    EXPECT_EQ(convert(bam), midifile(cat({{0x00, 0xC1, 0x00}, mark,
                                          rep({0x00, 0x91, 0x3C, 0x60, 0x04, 0x81, 0x3C, 0x40}, 2), end0})));
}
} // namespace
