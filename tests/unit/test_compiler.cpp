/*
 * Compiles short script sources held in strings and compares the results with values written out
 * by hand: node words, script file bytes, side lump records and error positions. One test closes
 * the loop by turning compiled words back into source and compiling that again, and another checks
 * the command table's lookups against its own entries. The tests share no state. A change to the
 * node encoding shows up in the word table and also moves the byte offsets that the file and lump
 * tests expect.
 */
#include "scripttesting.h"

#include "script/commandtable.h"

namespace {
// Pairs a source with the words expected for one of its scripts, picked by id because a source may
// declare several: the (b 9) case has script 2 so that the name b resolves.
struct FormCase {
    const char* source;
    int script;
    // Offsets count words from the start of the script's code. In the (add 2 3) case the outer
    // node fills words 0 to 3 and points at 4, the add node fills 4 to 8, and its numbers start at
    // 9 and 12. Reading x gives kind 4 with slot 0, but setvar and inc get their variable as a
    // plain number, -1 for slot 0 and -2 for slot 1. Left-out parts are filled in: an if without
    // else ends in an empty node, and for gets step 1.
    std::vector<int32_t> words;
};

// Node words worked out by hand from the node encoding: kind, value, argc,
// argument offsets; the compiler lays a node's arguments out after it.
const FormCase formcases[] = {
    {"(script 1 a () 5)", 1, {2, 0, 1, 4, 1, 5, 0}},
    {"(script 1 a () (add 2 3))", 1, {2, 0, 1, 4, 5, 6, 2, 9, 12, 1, 2, 0, 1, 3, 0}},
    {"(script 1 a () (- 2 3))", 1, {2, 0, 1, 4, 5, 5, 2, 9, 12, 1, 2, 0, 1, 3, 0}},
    {"(script 1 a (x) (setvar x 7))", 1, {2, 0, 1, 4, 5, 16, 2, 9, 12, 1, -1, 0, 1, 7, 0}},
    {"(script 1 a (x) (local y) (inc y))", 1, {2, 0, 1, 4, 5, 17, 2, 9, 12, 1, -2, 0, 1, 1, 0}},
    {"(global g 3) (script 1 a () g)", 1, {2, 0, 1, 4, 3, 3, 0}},
    {"(script 1 a (x) x)", 1, {2, 0, 1, 4, 4, 0, 0}},
    {"(define k -9) (script 1 a () k)", 1, {2, 0, 1, 4, 1, -9, 0}},
    {"(script 1 a () (if 1 2))", 1, {2, 0, 1, 4, 2, 4, 3, 10, 13, 20, 1, 1, 0, 2, 5, 1, 17, 1, 2, 0, 2, 6, 0}},
    {"(script 1 a () (break))", 1, {2, 0, 1, 4, 2, 11, 1, 8, 1, 1, 0}},
    {"(script 1 a () (continue 2))", 1, {2, 0, 1, 4, 2, 12, 1, 8, 1, 2, 0}},
    {"(script 1 a () (exit))", 1, {2, 0, 1, 4, 2, 13, 0}},
    {"(script 1 a () (return 4))", 1, {2, 0, 1, 4, 2, 3, 1, 8, 1, 4, 0}},
    {"(script 1 a () (wait 2))", 1, {2, 0, 1, 4, 6, 1, 1, 8, 1, 2, 0}},
    {"(script 1 a () (while 0))", 1, {2, 0, 1, 4, 2, 10, 2, 9, 12, 1, 0, 0, 2, 0, 0}},
    {"(script 1 a () (b 9)) (script 2 b (x))", 1, {2, 0, 1, 4, 7, 2, 1, 8, 1, 9, 0}},
    {"(script 1 a () (call 7 1))", 1, {2, 0, 1, 4, 7, 7, 1, 8, 1, 1, 0}},
    {"(global g 2) (script 1 a () (for (g 1 3) 0))",
     1, {2, 0, 1, 4, 2, 7, 5, 12, 15, 18, 21, 24, 1, 2, 0, 1, 1, 0, 1, 3, 0, 1, 1, 0, 2, 0, 1, 28, 1, 0, 0}},
    {"(script 1 a () (switch 1 (case (2) 3) (default 4)))",
     1, {2, 0, 1, 4, 2, 15, 4, 11, 14, 17, 24, 1, 1, 0, 1, 2, 0, 2, 0, 1, 21, 1, 3, 0, 2, 0, 1, 28, 1, 4, 0}},
};
}

TEST(Compiler, FormsGiveTheirNodeWords)
{
    for (const auto& c : formcases) {
        SCOPED_TRACE(c.source);
        QsProgram p = compileqs(c.source);
        const CompiledScript* s = nullptr;
        // Bound by reference so that the pointer kept in s still points into p.scripts after the
        // loop.
        for (auto& x : p.scripts)
            if (x.id == c.script) s = &x;
        // A missing id ends the whole test here, before s is dereferenced, so the remaining cases
        // do not run.
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->code, c.words);
    }
}

TEST(Compiler, FileHeaderAndStringTableBytes)
{
    QsProgram p = compileqs("(script 3 s (a b) (local c) \"hi\")");
    Bytes f = p.scripts[0].file();
    // Header 12, 3 locals, 2 arguments, version 1, string table after 7 code words.
    Bytes head(f.begin(), f.begin() + 12);
    // Four two-byte fields and one of four bytes, low byte first. The 3 counts the two arguments
    // and the local together, and 40 is 12 + 7 * 4.
    EXPECT_EQ(head, (Bytes{12, 0, 3, 0, 2, 0, 1, 0, 40, 0, 0, 0}));
    ASSERT_EQ(f.size(), 12u + 7 * 4 + 2 * 4);
    // The string: length 2, then 'h' 'i' in the low bytes of one word.
    EXPECT_EQ(Bytes(f.begin() + 40, f.end()), (Bytes{2, 0, 0, 0, 'h', 'i', 0, 0}));
}

TEST(Compiler, SideLumpsHaveTheirRecordLayouts)
{
    QsProgram p = compileqs("(tag opened 3) (script 5 go () 0) (trigger 16385 go)");
    Bytes names = plotscrlump(p);
    ASSERT_EQ(names.size(), 40u);
    EXPECT_EQ(Bytes(names.begin(), names.begin() + 6), (Bytes{5, 0, 2, 0, 'g', 'o'}));
    Bytes lookup = lookuplump(p);
    ASSERT_EQ(lookup.size(), 80u);   // record 0 unused, record 1 = trigger 16385
    // Records are indexed by trigger id less 16384, so 16385 lands at byte 40.
    EXPECT_EQ(Bytes(lookup.begin() + 40, lookup.begin() + 46), (Bytes{5, 0, 2, 0, 'g', 'o'}));
    Bytes tmn = tagnamelump(p);
    // Tag 3 alone still gives four records of 42 bytes, for tags 0 to 3, and its own starts at 3 *
    // 42 = 126. Letters take two bytes each here.
    ASSERT_EQ(tmn.size(), 4u * 42);
    EXPECT_EQ(Bytes(tmn.begin() + 126, tmn.begin() + 132), (Bytes{6, 0, 'o', 0, 'p', 0}));
    // The lump's member header: name, 0, size 40 as two halves high first.
    Bytes qdp = qdplump(p);
    // The script file is 12 header bytes plus 7 code words with no strings, 40 in all. Its high
    // half, 0, comes before the 40, and each half is stored low byte first.
    EXPECT_EQ(Bytes(qdp.begin(), qdp.begin() + 10), (Bytes{'5', '.', 'q', 'd', 'z', 0, 0, 0, 40, 0}));
}

TEST(Compiler, ErrorsPointAtLineAndColumn)
{
    // Lines and columns count from 1. The column marks the part at fault: an unknown operator is
    // reported at its word, column 4, but a wrong argument count at the opening bracket, column 3.
    struct Bad { const char* source; int line, col; const char* text; };
    const Bad cases[] = {
        {"(script 1 a ()\n  (frobnicate 1))", 2, 4, "unknown operator"},
        {"(script 1 a ()\n  (add 1))", 2, 3, "add takes 2"},
        {"(script 1 a () (wait 1 2 3))", 1, 16, "wait takes"},
        {"(script 1 a ()\n   nothing)", 2, 4, "unknown name"},
        {"(script 1 a () (setvar 5 1))", 1, 24, "expected a variable"},
        {"(script 1 a ()", 1, 1, "never closed"},
        {"(script 1 a () \"abc)", 1, 16, "string is never closed"},
        {"(script 1 a () 0) (script 1 b () 0)", 1, 27, "already used"},
        {"(trigger 16384 nobody)", 1, 16, "unknown script"},
        {"(script 1 a () (switch 1 (default 2) (case (1) 3)))", 1, 26, "default must be the last"},
        {"(script 1 a () 99999999999)", 1, 16, "out of range"},
    };
    for (const auto& b : cases) {
        SCOPED_TRACE(b.source);
        try {
            compileqs(b.source, "f.qs");
            // Reached only when compileqs returned normally. The handler below takes QsError
            // alone, so an exception of another type also fails the test.
            ADD_FAILURE() << "no error";
        } catch (const QsError& e) {
            EXPECT_EQ(e.line, b.line);
            EXPECT_EQ(e.col, b.col);
            EXPECT_NE(std::string(e.what()).find(b.text), std::string::npos) << e.what();
        }
    }
}

TEST(Compiler, DecompiledSourceCompilesToTheSameWords)
{
    const char* src = R"(
(global g 10)
(script 1 main (a b) (local i)
  (for (i 1 (+ a 3) 2) (inc g i) (if (== i 5) (continue) (setvar b (* b 2))))
  (while (< b 100) (inc b) (if (> b 50) (then (break 1)) (else 0)))
  (switch g (case (1 2) (exitreturn 3)) (case (4) 5) (default (return (helper g))))
  (settag 4 (checktag 5))
  (exit))
(script 2 helper (x) (exitreturn (mod x 7))))";
    QsProgram p = compileqs(src);
    for (const auto& s : p.scripts) {
        SCOPED_TRACE(s.name);
        // The code holds slot numbers rather than variable names, so the text that comes back need
        // not match src; only the recompiled words must.
        std::string back = decompilescript(s.id, s.code, s.args, s.locals);
        // Calls come back by id, so the callee need not be declared.
        QsProgram again = compileqs(back);
        ASSERT_EQ(again.scripts.size(), 1u);
        EXPECT_EQ(again.scripts[0].code, s.code) << back;
        EXPECT_NE(back.find("; @0"), std::string::npos);
    }
}

TEST(Compiler, CommandTableIsConsistent)
{
    for (const auto& c : commandtable()) {
        // Compares addresses, so c has to be a reference to the table's own entry. Two entries
        // sharing a name or an id would fail, since a lookup returns only one of them.
        EXPECT_EQ(commandbyname(c.name), &c);
        EXPECT_EQ(commandbyid(c.id), &c);
        EXPECT_LE(c.minargs, c.maxargs);
        EXPECT_LE(c.maxargs, 33);
    }
}
