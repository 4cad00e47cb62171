// The string commands on the 32 string slots, the names read from the
// game's files, the embedded codes and the value display.
#include "scripttesting.h"

#include <array>

namespace {

class StringCommands : public ScriptTest {
protected:
    // Runs SETUP, then stores EXPR in global 0 and gives it back; string
    // slots, heroes and globals start empty for every case.
    int32_t eval(const std::string& setup, const std::string& expr = "0")
    {
        // The old program has to go before a new one is installed. heronames is not touched here,
        // which lets HeroNamesBothWays set a name before it calls eval().
        clearscriptengine();
        setupscriptstacks();
        for (auto& s : scripttexts) s = ScriptString{};
        // SETUP and EXPR run in one script, so the expression sees the slots as SETUP left them,
        // and the slots can still be inspected after the run.
        install("(global r 0) (script 1 s () " + setup + " (setvar r " + expr + "))");
        run(1);
        return globals[0];
    }
    void writelump(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        writefile(name, Bytes(bytes.begin(), bytes.end()));
    }
};

TEST_F(StringCommands, BuildingSearchingAndCuttingTexts)
{
    struct Case {
        const char* setup;
        const char* expr;
        int32_t result;
        const char* text;   // string 0 afterwards
    };
    // Appending commands answer the new length, as "hello" plus "-42" gives 8. Positions count
    // from 1: "an" stands at 2 and 4 in "banana", so a search from 3 finds 4, a start of -9 is
    // raised to the beginning and finds 2, and 99 finds nothing. Comparison minds case and answers
    // -1 for equal. trimstring with one argument strips blanks; with a start and a length it cuts,
    // and a length of -2 still keeps one character.
    const Case cases[] = {
        {R"((setstringfromtable 0 "hello"))", "(appendnumber 0 -42)", 8, "hello-42"},
        {R"((setstringfromtable 0 "ab") (appendstringfromtable 0 "cd"))", "(appendascii 0 69)", 5, "abcdE"},
        {"", "(appendascii 0 256)", 0, ""},   // above 255 appends nothing
        {"", "(appendascii 0 -1)", 0, ""},
        {R"((setstringfromtable 1 "xy") (copystring 0 1))", "(concatenatestrings 0 1)", 4, "xyxy"},
        {R"((setstringfromtable 0 "same") (setstringfromtable 1 "same"))", "(stringcompare 0 1)", -1, "same"},
        {R"((setstringfromtable 0 "same") (setstringfromtable 1 "Same"))", "(stringcompare 0 1)", 0, "same"},
        {R"((setstringfromtable 0 "banana") (setstringfromtable 1 "an"))", "(searchstring 0 1 3)", 4, "banana"},
        {R"((setstringfromtable 0 "banana") (setstringfromtable 1 "an"))", "(searchstring 0 1 -9)", 2, "banana"},
        {R"((setstringfromtable 0 "banana") (setstringfromtable 1 "an"))", "(searchstring 0 1 99)", 0, "banana"},
        {R"((setstringfromtable 0 "banana"))", "(searchstring 0 1 1)", 0, "banana"},   // empty needle
        {R"((setstringfromtable 0 "  hi there  ") (trimstring 0))", "(stringlength 0)", 8, "hi there"},
        {R"((setstringfromtable 0 "abcdef") (trimstring 0 2 3))", "0", 0, "bcd"},
        {R"((setstringfromtable 0 "abcdef") (trimstring 0 -5 99))", "0", 0, "abcdef"},
        {R"((setstringfromtable 0 "abcdef") (trimstring 0 5 -2))", "0", 0, "e"},
        {R"((setstringfromtable 0 "abc") (deletechar 0 1))", "(stringlength 0)", 2, "bc"},
        {R"((setstringfromtable 0 "abc") (deletechar 0 4) (deletechar 0 0))", "0", 0, "abc"},
        {R"((setstringfromtable 0 "abc") (replacechar 0 2 65))", "(asciifromstring 0 3)", 99, "aAc"},
        {R"((setstringfromtable 0 "abc") (replacechar 0 2 300))", "(asciifromstring 0 4)", 0, "abc"},
        {R"((setstringfromtable 0 "abc") (clearstring 0))", "(stringlength 0)", 0, ""},
        // Slots outside 0..31 are nothing and change nothing.
        {R"((setstringfromtable 32 "x") (copystring 0 -1))", "(appendnumber 40 5)", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.setup) + " " + c.expr);
        EXPECT_EQ(eval(c.setup, c.expr), c.result);
        EXPECT_EQ(scripttexts[0].text, c.text);
    }
    // Arguments out of range are ignored quietly and must not raise a script error.
    EXPECT_TRUE(errors.empty());
}

TEST_F(StringCommands, TextsStopAt255Characters)
{
    // Doubling 10 characters gives 160 after four rounds; the fifth would give 320 and is cut to
    // 255. The remaining rounds and the appended character then change nothing.
    EXPECT_EQ(eval(R"((local i) (setstringfromtable 0 "0123456789") (for (i 1 8) (concatenatestrings 0 0)))",
                   "(appendascii 0 65)"),
              255);
    EXPECT_EQ(scripttexts[0].text.substr(0, 10), "0123456789");
    EXPECT_EQ(scripttexts[0].text.size(), 255u);
}

TEST_F(StringCommands, PlaceColoursAndFlagsOnScreen)
{
    // Colours are clamped, so -5 becomes 0 and 300 becomes 255, while a negative position is kept.
    // Bit 1 is set and cleared again and bit 16 is ignored, which leaves flags at 1.
    eval("(positionstring 3 -7 150) (setstringcolor 3 -5 300) (setstringbit 3 0 1) (setstringbit 3 1 1)"
         "(setstringbit 3 1 0) (setstringbit 3 16 1) (positionstring 32 1 1)");
    const ScriptString& s = scripttexts[3];
    EXPECT_EQ(s.x, -7);
    EXPECT_EQ(s.y, 150);
    EXPECT_EQ(s.foreground, 0);
    EXPECT_EQ(s.background, 255);
    EXPECT_EQ(s.flags, 1);
    // Two getters are packed into one result: 11 * 100 + 22.
    EXPECT_EQ(eval("(positionstring 3 11 22)", "(+ (* (stringx 3) 100) (stringy 3))"), 1122);
    EXPECT_EQ(eval("(setstringbit 3 4 1)", "(+ (* (getstringbit 3 4) 10) (getstringbit 3 5))"), 10);
}

TEST_F(StringCommands, HeroNamesBothWays)
{
    // Both commands answer 1 when the name was copied and 0 when it was not.
    heronames[2] = "Ann";
    EXPECT_EQ(eval("", "(getheroname 0 2)"), 1);
    EXPECT_EQ(scripttexts[0].text, "Ann");
    EXPECT_EQ(eval("", "(getheroname 0 40)"), 0);
    EXPECT_EQ(eval(R"((setstringfromtable 5 "Bo"))", "(setheroname 5 39)"), 1);
    EXPECT_EQ(heronames[39], "Bo");
    EXPECT_EQ(eval(R"((setstringfromtable 5 "Cy"))", "(setheroname 5 -1)"), 0);
}

TEST_F(StringCommands, NamesFromTheGameFiles)
{
    // Item 1: wide text at word 0. Map 1: a length byte then the characters.
    // Song 1: packed text in a 32-byte record.
    std::vector<uint8_t> items(400, 0);
    const char sword[] = "Sword";
    // Item records are 200 bytes, so item 1 starts at byte 200 with its length. Each character
    // takes a 16-bit word: 'S' is at byte 202 and 'd' at 210.
    items[200] = 5;
    for (int i = 0; i < 5; ++i) items[static_cast<size_t>(200 + 2 * (i + 1))] = static_cast<uint8_t>(sword[i]);
    writelump("test.itm", items);
    std::vector<uint8_t> maps(160, 0);
    // Map records are 80 bytes, and the text follows the length byte directly.
    maps[80] = 4;
    std::memcpy(&maps[81], "Cave", 4);
    writelump("test.mn", maps);
    std::vector<uint8_t> songs(64, 0);
    // In a song record the text starts two bytes after the length, at 34.
    songs[32] = 3;
    std::memcpy(&songs[34], "Sea", 3);
    writelump("songdata.bin", songs);
    gen[0] = 1;

    struct Case {
        const char* expr;
        int32_t result;
        const char* text;
    };
    // getsongname answers 0 even when it fills the slot, so for songs the text column is what
    // tells success from failure.
    const Case cases[] = {
        {"(getitemname 0 1)", 1, "Sword"}, {"(getitemname 0 256)", 0, ""},
        {"(getmapname 0 1)", 1, "Cave"},   {"(getmapname 0 2)", 0, ""},   // past general data word 0
        {"(getsongname 0 1)", 0, "Sea"},   {"(getsongname 0 9)", 0, ""},
        {"(getglobalstring 0 160)", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expr);
        EXPECT_EQ(eval("", c.expr), c.result);
        EXPECT_EQ(scripttexts[0].text, c.text);
    }
}

TEST_F(StringCommands, EmbeddedCodesInStringsAndTextBoxLines)
{
    // Box 1, line 2: codes inside blanks.
    std::vector<uint8_t> say(800, 0);
    const std::string line = "  Hi ${V5}, ${X5} ${V}!  ";
    std::memcpy(&say[400 + 38 * 2], line.data(), line.size());
    writelump("test.say", say);
    gen[genword::maxtextbox] = 1;

    struct Case {
        const char* setup;
        const char* text;
    };
    // By default the line is stripped of outer blanks and its codes are expanded; a last argument
    // of -1 leaves the codes as written but still strips. A code with an unknown letter or no
    // number stays as text, and the letter may be in either case.
    const Case cases[] = {
        {"(textboxline 0 1 2)", "Hi 42, ${X5} ${V}!"},
        {"(textboxline 0 1 2 -1)", "Hi ${V5}, ${X5} ${V}!"},
        {"(textboxline 0 9 12)", ""},   // clamped to box 1, line 7: empty
        {R"((setstringfromtable 1 "Al") (setstringfromtable 0 "${S1}/${V5}/${s1}") (expandstring 0))", "Al/42/Al"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setup);
        // Global 5 is written inside each script because globals do not carry over from one eval()
        // to the next.
        eval("(writeglobal 5 42) " + std::string(c.setup));
        EXPECT_EQ(scripttexts[0].text, c.text);
    }
}

TEST_F(StringCommands, ValueDisplayShowsNumbersAndStrings)
{
    std::vector<std::string> shown;
    // The hook holds a reference to the local vector, so it is removed again before the vector
    // goes out of scope.
    scripthooks.showvalue = [&](const std::string& t) { shown.push_back(t); };
    eval(R"((showvalue -3) (showvalue 17) (hidevalue) (setstringfromtable 2 "note") (showstring 2) (showstring 99))");
    scripthooks.showvalue = nullptr;
    // hidevalue arrives as an empty text, while the slot number 99 does not reach the hook at all.
    EXPECT_EQ(shown, (std::vector<std::string>{"-3", "17", "", "note"}));
}

} // namespace
