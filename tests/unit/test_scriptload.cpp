/*
 * Builds compiled script files byte by byte and checks what the loader accepts, refuses and
 * reports. A file is a header, whose first word is its own length in bytes, followed by the code
 * as a tree of nodes in 16-bit or 32-bit words. Tests write such a file under a script id, load it
 * with loadscriptcode or startscript, and then look at the cache slot, the return value and the
 * error list. The exact error texts are part of what is checked.
 */
#include "scripttesting.h"

namespace {
// Writes the low byte first and keeps 16 bits of a word, so -2 becomes the bytes 254 and 255.
Bytes le16s(std::initializer_list<int> words)
{
    Bytes b;
    for (int w : words) { b.push_back(static_cast<uint8_t>(w & 255)); b.push_back(static_cast<uint8_t>((w >> 8) & 255)); }
    return b;
}
Bytes cat(Bytes a, const Bytes& b) { a.insert(a.end(), b.begin(), b.end()); return a; }
// Root "do" with one number 7: in 16-bit and in 32-bit words.
const Bytes code16 = le16s({2, 0, 1, 4, 1, 7, 0});
// A node is kind, id, argument count, then the word offsets of its arguments. Here 2, 0, 1, 4 is
// the root with one argument at word 4, where 1, 7, 0 is the number 7 without arguments.
Bytes code32()
{
    Bytes b;
    for (int w : {2, 0, 1, 4, 1, 7, 0}) for (int k = 0; k < 4; ++k) b.push_back(static_cast<uint8_t>((w >> (8 * k)) & 255));
    return b;
}
}

class Loading : public ScriptTest {};

// Fields a short header has no room for take defaults: 999 arguments, string table 0. Formats 1
// and 2 hold 32-bit code. The table offset counts bytes from the start of the file but is kept as
// a word index into the code: (14 - 10) / 4 = 1 and (16 - 12) / 4 = 1.
TEST_F(Loading, EveryHeaderLength)
{
    struct H { const char* what; Bytes file; int args, strtable; };
    const H cases[] = {
        {"H 4: 999 arguments, 16-bit", cat(le16s({4, 2}), code16), 999, 0},
        {"H 6", cat(le16s({6, 2, 1}), code16), 1, 0},
        {"H 8 version 0", cat(le16s({8, 2, 1, 0}), code16), 1, 0},
        {"H 10: 16-bit table offset", cat(le16s({10, 2, 1, 1, 14}), code32()), 1, 1},
        {"H 12: 32-bit table offset", cat(le16s({12, 0, 0, 2, 16, 0}), code32()), 0, 1},
    };
    // A fresh id per case keeps a script cached by an earlier case from answering for this one.
    int id = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writefile(std::to_string(id) + ".qdx", c.file);
        int slot = loadscriptcode(id);
        ASSERT_GE(slot, 0);
        const CachedScript& e = scriptcache[static_cast<size_t>(slot)];
        EXPECT_EQ(e.wordcount, 7);
        EXPECT_EQ(e.code, (std::vector<int32_t>{2, 0, 1, 4, 1, 7, 0}));
        EXPECT_EQ(e.argcount, c.args);
        EXPECT_EQ(e.stringtable, c.strtable);
        ++id;
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(Loading, NegativeWordsSignExtendAndQdzWins)
{
    writefile("5.qdz", cat(le16s({4, 0}), le16s({2, 0, 1, 4, 1, -2, 0})));
    writefile("5.qdx", cat(le16s({4, 0}), code16));
    int slot = loadscriptcode(5);
    ASSERT_GE(slot, 0);
    // One value settles both points: the .qdx file would give 7, and a word read without its sign
    // would give 65534.
    EXPECT_EQ(scriptcache[static_cast<size_t>(slot)].code[5], -2);
}

TEST_F(Loading, RefusedFilesAndTheirMessages)
{
    struct Bad { const char* what; Bytes file; const char* message; };
    const Bad cases[] = {
        {"version 3", cat(le16s({8, 0, 0, 3}), code16), "script 1 is in an unsupported format"},
        {"header past the end", le16s({40, 0}), "script 1 has a corrupt header"},
        {"header too short", le16s({2, 0, 0}), "script 1 has a corrupt header"},
        {"file of one byte", Bytes{4}, "script 1 has a corrupt header"},
        {"string table outside", cat(le16s({12, 0, 0, 1, 0x7fff, 0x7fff}), code32()), "script 1 has a corrupt header"},
        {"empty code", le16s({4, 0}), "script 1 is corrupt: it has no root node"},
        {"argument outside", cat(le16s({4, 0}), le16s({2, 0, 1, 40})), "script 1 is corrupt: it has a node outside its code at 40"},
        {"argc outside", cat(le16s({4, 0}), le16s({2, 0, 9, 3})), "script 1 is corrupt: it has a node whose arguments lie outside its code at 0"},
        {"cycle", cat(le16s({4, 0}), le16s({2, 0, 1, 4, 2, 0, 1, 0})), "script 1 is corrupt: it has a cycle in its tree at 0"},
        {"34 command arguments", [] {
             // The root fills words 0 to 3, the command starts at 4 and its 34 offsets fill 7 to
             // 40, so all of them point at the valid number node at 41. Nothing but the argument
             // count is wrong.
             std::vector<int> w{2, 0, 1, 4, 6, 1, 34};
             for (int i = 0; i < 34; ++i) w.push_back(41);
             w.insert(w.end(), {1, 0, 0});
             Bytes b = le16s({4, 0});
             for (int x : w) { b.push_back(static_cast<uint8_t>(x & 255)); b.push_back(static_cast<uint8_t>(x >> 8)); }
             return b;
         }(), "script 1 is corrupt: it has a node with too many arguments at 4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        errors.clear();
        writefile("1.qdz", c.file);
        // Id 1 is used again for each case, so a refused script must not stay cached or the next
        // case would not get its own message.
        EXPECT_EQ(startscript(1, 0, true, "map", 0), 0);
        // The loader gives the reason first, then startscript adds which kind of script failed.
        EXPECT_EQ(errors, (std::vector<std::string>{c.message, "Failed to load map script 1"}));
        EXPECT_EQ(topscript, -1);
    }
    errors.clear();
    EXPECT_EQ(loadscriptcode(77), -1);
    EXPECT_EQ(errors, (std::vector<std::string>{"script id 77 does not exist"}));
}

TEST_F(Loading, SharedNodesAreNotCycles)
{
    // Both arguments of an add point at one number node: odd, but finite.
    writefile("1.qdz", cat(le16s({4, 0}), le16s({2, 0, 1, 4, 5, 6, 2, 9, 9, 1, 21, 0})));
    // The node at 9 is reached twice but never from below itself, so a check that refused any node
    // seen before would fail here.
    EXPECT_GE(loadscriptcode(1), 0);
    EXPECT_TRUE(errors.empty());
}

TEST_F(Loading, OversizeScriptIsRefused)
{
    Bytes b = le16s({4, 0});
    // A 4-byte header and 65537 words of code, one more than 65536.
    b.resize(4 + 2 * 65537, 0);
    writefile("1.qdz", b);
    EXPECT_EQ(loadscriptcode(1), -1);
    EXPECT_EQ(errors, (std::vector<std::string>{"Script 1 exceeds maximum size"}));
}

TEST_F(Loading, StartingNothing)
{
    // Id 0 means no script: the result 2 differs from both 1 for started and 0 for failed, and no
    // error is reported.
    EXPECT_EQ(startscript(0, 0, true, "map", 0), 2);
    EXPECT_FALSE(startscript(0, "newgame"));
    EXPECT_TRUE(errors.empty());
}

TEST_F(Loading, LocalsOutsideTheHeapReadZeroAndWriteNothing)
{
    // A local read at heap cell 5000 and a setvar of local -5001.
    install("(global r 0) (script 1 s () (setvar r 3))");
    // The root runs the nodes at 5 and 16. The first sets global 0 from the local read at 13, the
    // second sets variable -5001 to 9.
    std::vector<int32_t> code{2, 0, 2, 5, 16, 5, 16, 2, 10, 13, 1, 0, 0, 4, 5000, 0, 5, 16, 2, 21, 24, 1, -5001, 0, 1, 9, 0};
    Bytes f = le16s({12, 0, 0, 1, 0, 0});
    for (int32_t w : code) for (int k = 0; k < 4; ++k) f.push_back(static_cast<uint8_t>((static_cast<uint32_t>(w) >> (8 * k)) & 255));
    writefile("2.qdz", f);
    // Starting from 99 shows that the setvar really ran and stored the 0 it read.
    globals[0] = 99;
    // With the heap cleared, a stray write of the 9 would show in the loop below.
    heap.fill(0);
    ASSERT_EQ(startscript(2, 0, true, "test", 0), 1);
    interpreterstep();
    EXPECT_EQ(globals[0], 0);
    for (int32_t c : heap) ASSERT_EQ(c, 0);
    EXPECT_TRUE(errors.empty());
}
