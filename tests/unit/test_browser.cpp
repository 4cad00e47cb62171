// The file browser: the listing of a directory tree (what is listed, under
// which caption, in which order), browse.txt as the browser reads it, and
// the screen driven frame by frame: cursor moves, paging, the letter keys,
// opening directories, choosing a game and backing out.
#include "data/browsetext.h"
#include "gfx/display.h"
#include "gfx/input.h"
#include "gfx/replay.h"
#include "gfx/video.h"
#include "platform/platform.h"
#include "screens/browser.h"
#include "state/exit.h"
#include "state/gamestate.h"
#include "state/runopts.h"

#include "gamefixture.h"
#include "unit/asuser.h"
#include "unit/freshrun.h"
#include "unit/tempdir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The drives come from HOME and USER: the test's own home and no mounts.
class BrowserTest : public FreshRun {
protected:
    ScratchDir dir;
    std::string tree;   // the listed directory, ending in "/"
    std::string oldhome, olduser;
    bool hadhome = false, haduser = false;

    void SetUp() override
    {
        FreshRun::SetUp();
        if (const char* h = std::getenv("HOME")) hadhome = true, oldhome = h;
        if (const char* u = std::getenv("USER")) haduser = true, olduser = u;
        dir.mkdir("home");
        ::setenv("HOME", (dir / "home").c_str(), 1);
        ::setenv("USER", "vdtest-nobody", 1);
        dir.mkdir("tree");
        tree = dir / "tree/";
    }
    void TearDown() override
    {
        if (hadhome) ::setenv("HOME", oldhome.c_str(), 1);
        else ::unsetenv("HOME");
        if (haduser) ::setenv("USER", olduser.c_str(), 1);
        else ::unsetenv("USER");
    }
    void game(const std::string& name, const std::string& title, const std::string& about = {})
    {
        GameFixture g;
        g.title = title;
        g.about = about;
        g.writerpg(tree + name);
    }
    // The entries after the drives, root and directories of the path.
    static std::vector<BrowseEntry> listed(const std::vector<BrowseEntry>& all)
    {
        std::vector<BrowseEntry> out;
        for (const auto& e : all)
            if (e.kind == browsekind::subdir || e.kind == browsekind::game) out.push_back(e);
        return out;
    }
};

TEST_F(BrowserTest, ListsDirectoriesThenGamesEachInCaptionOrder)
{
    for (const char* d : {"maps", "Beta", ".hiddendir", "old.tmp"}) dir.mkdir(std::string("tree/") + d);
    const std::string longname(255, 'z');
    dir.mkdir("tree/" + longname);
    game("b.rpg", "beta", "second");
    game("a.rpg", "Alpha", "first");
    game("c.rpg", "alphabet");
    game("game.rpg", "", "no title");        // a browse.txt with an empty title
    game("plain.rpg", "");                   // no browse.txt at all
    game(".secret.rpg", "Secret");
    game("\xff\xfe.rpg", "Odd bytes");       // a name that is not UTF-8
    GameFixture folder;
    folder.title = "Folder Game";
    folder.about = "unpacked";
    folder.writefolder(tree + "mygame.rpgdir");
    dir.write("tree/notes.txt", "not a game");
    ASSERT_EQ(::mkfifo((tree + "pipe.rpg").c_str(), 0600), 0);           // never read
    ASSERT_EQ(::symlink("loop.rpg", (tree + "loop.rpg").c_str()), 0);    // a link to itself

    struct Row {
        const char* file;
        std::string caption;
        const char* about;
        int kind;
    };
    const std::vector<Row> expected = {
        {".hiddendir", ".hiddendir", "", browsekind::subdir},
        {"Beta", "Beta", "", browsekind::subdir},
        {"maps", "maps", "", browsekind::subdir},
        {longname.c_str(), longname, "", browsekind::subdir},
        {"a.rpg", "Alpha", "first", browsekind::game},
        {"c.rpg", "alphabet", "", browsekind::game},
        {"b.rpg", "beta", "second", browsekind::game},
        {"mygame.rpgdir", "Folder Game", "unpacked", browsekind::game},
        {"game.rpg", "game.rpg", "no title", browsekind::game},
        {"loop.rpg", "loop.rpg", "", browsekind::game},
        {"\xff\xfe.rpg", "Odd bytes", "", browsekind::game},
        {"pipe.rpg", "pipe.rpg", "", browsekind::game},
        {"plain.rpg", "plain.rpg", "", browsekind::game},
    };
    std::string path = tree;
    BrowseListing l = buildlisting(path, false);
    EXPECT_EQ(l.problem, "");
    std::vector<BrowseEntry> got = listed(l.entries);
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(expected[i].caption);
        EXPECT_EQ(got[i].filename, expected[i].file);
        EXPECT_EQ(got[i].caption, expected[i].caption);
        EXPECT_EQ(got[i].about, expected[i].about);
        EXPECT_EQ(got[i].kind, expected[i].kind);
    }

    // Before them: the drives, then the root and each directory of the path.
    const auto& all = l.entries;
    ASSERT_GE(all.size(), 3u);
    EXPECT_EQ(all[0].filename, "/");
    EXPECT_EQ(all[0].kind, browsekind::drive);
    EXPECT_EQ(all[1].filename, dir / "home/");
    EXPECT_EQ(all[1].caption, dir / "home/" + " <home>");
    EXPECT_EQ(all[2].filename, "/");
    EXPECT_EQ(all[2].kind, browsekind::root);
    const int current = static_cast<int>(all.size() - got.size()) - 1;
    EXPECT_EQ(all[static_cast<size_t>(current)].filename, "tree/");
    EXPECT_EQ(all[static_cast<size_t>(current)].kind, browsekind::ancestor);
    EXPECT_EQ(pathupto(all, current), tree);
    EXPECT_EQ(pathupto(all, 2), "/");
    // The cursor starts on the first game.
    EXPECT_EQ(startcursor(all), current + 5);

    // Ctrl+H's state lists hidden archives too.
    l = buildlisting(path, true);
    got = listed(l.entries);
    ASSERT_EQ(got.size(), expected.size() + 1);
    EXPECT_EQ(got[13].filename, ".secret.rpg");   // "Secret" sorts after "plain.rpg"
}

TEST_F(BrowserTest, AtMost256EntriesAndNoGameBeyond)
{
    for (int i = 0; i < 300; ++i) dir.mkdir("tree/d" + std::to_string(1000 + i));
    game("late.rpg", "Late");
    std::string path = tree;
    BrowseListing l = buildlisting(path, false);
    ASSERT_EQ(l.entries.size(), static_cast<size_t>(browsemaxentries));
    for (const auto& e : l.entries) EXPECT_NE(e.kind, browsekind::game);
    // With no game the cursor starts on the current directory.
    EXPECT_EQ(l.entries[static_cast<size_t>(startcursor(l.entries))].filename, "tree/");
}

TEST_F(BrowserTest, ADirectoryThatCannotBeReadListsTheWayBack)
{
    std::string path = tree + "gone/";
    BrowseListing l = buildlisting(path, false);
    EXPECT_EQ(l.problem, "Directory not readable");
    EXPECT_EQ(path, tree + "gone/");
    ASSERT_FALSE(l.entries.empty());
    EXPECT_EQ(l.entries.back().filename, "gone/");
    EXPECT_EQ(l.entries.back().kind, browsekind::ancestor);
    // An empty path lists the drives alone.
    path.clear();
    l = buildlisting(path, false);
    EXPECT_EQ(l.entries.size(), 2u);
}

TEST(BrowseText, RecordsAsTheBrowserReadsThem)
{
    auto record = [](int len, const std::string& text) {
        std::string r(40, '\0');
        r[0] = static_cast<char>(len & 255);
        r[1] = static_cast<char>((len >> 8) & 255);
        r.replace(2, std::min<size_t>(text.size(), 38), text.substr(0, 38));
        return r;
    };
    const std::string forty(40, 'x');
    struct Case {
        const char* what;
        std::string bytes;
        std::string title, about;
    } cases[] = {
        {"empty file", "", "", ""},
        {"title and about", record(5, "Hello") + record(3, "abc"), "Hello", "abc"},
        {"length past 38", record(500, forty), std::string(38, 'x'), ""},
        {"negative length", record(-3, "abc") + record(2, "ok"), "", "ok"},
        {"file cut short", record(30, "Short").substr(0, 7), "Short", ""},
        {"text beyond the length", record(2, "Hidden"), "Hi", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BrowseText t = parsebrowsetext(c.bytes);
        EXPECT_TRUE(t.present);
        EXPECT_EQ(t.title, c.title);
        EXPECT_EQ(t.about, c.about);
    }
}

// The screen, frame by frame with keys from an input log.
class BrowserScreenTest : public BrowserTest {
protected:
    void SetUp() override
    {
        BrowserTest::SetUp();
        platform::setheadless(true);
        initgraphics();
        buildcharmap();
    }
    void TearDown() override
    {
        stopinputlog();
        runopts = RunOptions{};
        resetexitstate();
        closegraphics();
        resetdisplay();
        platform::setheadless(false);
        BrowserTest::TearDown();
    }
    void replay(const std::string& lines)
    {
        stopinputlog();
        resetframecount();
        dir.write("keys.log", std::string(inputlogheader) + "\n" + lines);
        runopts.replay = dir / "keys.log";
        std::string why;
        ASSERT_TRUE(startinputlog(&why)) << why;
    }
};

TEST_F(BrowserScreenTest, CursorWrapsAndPages)
{
    for (int i = 0; i < 40; ++i) dir.mkdir("tree/d" + std::to_string(10 + i));
    GameFixture hidden;
    hidden.writerpg(tree + ".hidden.rpg");
    // One key a frame, each let go the frame after; Ctrl+H last.
    replay("1 end\n2\n3 down\n4\n5 up\n6\n7 pageup\n8\n9 home\n10\n11 pagedown\n12\n13 up\n14\n"
           "15 ctrl\n16 ctrl h\n17\n");
    BrowserScreen s;
    s.path = tree;
    startscreen(s);
    const int last = static_cast<int>(s.entries.size()) - 1;
    struct After {
        int frame, cursor, top;
    } expected[] = {
        {1, last, last - 16},        // End
        {3, 0, 0},                   // Down past the end wraps to the first
        {5, last, last - 16},        // Up past the first wraps to the end
        {7, last - 16, last - 16},   // Page Up: 16 up
        {9, 0, 0},                   // Home
        {11, 16, 0},                 // Page Down: 16 down, still in view
        {13, 15, 0},
    };
    for (const After& a : expected) {
        while (framecount() <= a.frame) ASSERT_TRUE(runframe(s));
        SCOPED_TRACE(a.frame);
        EXPECT_EQ(s.cursor, a.cursor);
        EXPECT_EQ(s.top, a.top);
    }
    EXPECT_EQ(s.info, "Subdirectory");
    // The hidden game shows, and the cursor starts on it.
    while (framecount() <= 16) ASSERT_TRUE(runframe(s));
    EXPECT_TRUE(s.showhidden);
    ASSERT_EQ(static_cast<int>(s.entries.size()), last + 2);
    EXPECT_EQ(s.cursor, last + 1);
    EXPECT_EQ(s.entries.back().filename, ".hidden.rpg");
}

// A fade count of 1 starts from black and fades in after the first frame;
// drives are drawn on bar colour 1, the root and directories on 8, the rest
// on nothing.
TEST_F(BrowserScreenTest, FadesInAndDrawsEachKindInItsColours)
{
    dir.mkdir("tree/sub");
    masterpalette[9] = {10, 20, 30};
    setpalette(masterpalette);   // what the screen before left
    replay("");
    BrowserScreen s;
    s.path = tree;
    s.fadecountdown = 1;
    startscreen(s);
    EXPECT_EQ(screenpalette[9].r, 0);
    ASSERT_TRUE(runframe(s));
    EXPECT_EQ(screenpalette[9].g, 20);
    ASSERT_EQ(s.top, 0);
    // The end of each row is padding: bar colour only.
    auto barat = [&](size_t i) { return readpixel(10 + 37 * 8 + 3, 20 + 9 * static_cast<int>(i) + 3, vispage); };
    for (size_t i = 0; i < s.entries.size(); ++i) {
        SCOPED_TRACE(s.entries[i].caption);
        const int want[] = {1, 8, 0, 0, 8};
        EXPECT_EQ(barat(i), want[s.entries[i].kind]);
    }
    EXPECT_EQ(s.entries.back().kind, browsekind::subdir);
}

TEST_F(BrowserScreenTest, LettersFindOpeningChoosingAndBackingOut)
{
    dir.mkdir("tree/sub");
    dir.mkdir("tree/spare");
    GameFixture g;
    g.title = "Good";
    g.about = "a game";
    g.writerpg(tree + "sub/good.rpg");
    dir.write("tree/sub/broken.rpg", "not an archive");
    // s finds "spare", s again "sub" (the cursor's own entry is not tried);
    // Enter opens it; b and Enter try the broken game, which stays; g (twice)
    // and Enter choose the good one.
    replay("1 s\n2\n3 s\n4\n5 enter\n6\n7 b\n8\n9 enter\n10\n11 g\n12\n13 g\n14\n15 enter\n16\n");
    BrowserScreen s;
    s.path = tree;
    s.gameproblem = [](const std::string& p) { return p.find("broken") != std::string::npos ? "Not a game archive" : ""; };
    startscreen(s);
    auto at = [&] { return s.entries[static_cast<size_t>(s.cursor)].filename; };
    auto until = [&](int frame) {
        while (framecount() <= frame)
            if (!runframe(s)) return false;
        return true;
    };
    ASSERT_TRUE(until(1));
    EXPECT_EQ(at(), "spare");
    ASSERT_TRUE(until(3));
    EXPECT_EQ(at(), "sub");
    ASSERT_TRUE(until(5));
    EXPECT_EQ(s.path, tree + "sub/");
    // The rebuild ticked on the page then shown (now the drawing page, not yet
    // drawn again): one tick to start, one per drive, directory of the path,
    // directory read ("." and ".." too) and game.
    const int dirs = static_cast<int>(std::count_if(s.entries.begin(), s.entries.end(),
                                                    [](const BrowseEntry& e) { return e.kind == browsekind::ancestor; }));
    const int ticks = 1 + 2 + dirs + 2 + 2;
    EXPECT_EQ(readpixel(5 + ticks + 1, 9 * 16 + 35, drawpage), 9);
    EXPECT_EQ(readpixel(5 + ticks + 2, 9 * 16 + 35, drawpage), 1);
    EXPECT_EQ(at(), "broken.rpg");   // the first game, by caption
    ASSERT_TRUE(until(9));
    EXPECT_EQ(s.info, "Not a game archive");
    EXPECT_EQ(s.answer, "");
    ASSERT_TRUE(until(12));   // the info bar follows a jump in the next frame
    EXPECT_EQ(s.info, "a game");
    ASSERT_TRUE(until(13));   // g again: the only entry with g keeps the cursor
    EXPECT_EQ(at(), "good.rpg");
    EXPECT_FALSE(until(15));
    EXPECT_EQ(s.answer, tree + "sub/good.rpg");
}

// A drive that cannot be read is listed "(not ready)", cannot be entered
// ("No media"), and a path on it lists the drives alone.
TEST_F(BrowserScreenTest, DrivesThatCannotBeRead)
{
    dir.mkdir("stick");
    const std::vector<platform::Drive> drives = {
        {"/", "root", false}, {dir / "stick/", "STICK", true}, {"/vdtest-gone-mount/", "GONE", true}};
    std::string path = "/vdtest-gone-mount/games/";
    BrowseListing l = buildlisting(path, false, {}, drives);
    EXPECT_EQ(l.problem, "Disk not readable");
    EXPECT_EQ(path, "");
    ASSERT_EQ(l.entries.size(), 3u);
    EXPECT_EQ(l.entries[1].caption, dir / "stick/" + " <STICK>");
    EXPECT_EQ(l.entries[2].caption, "/vdtest-gone-mount/ (not ready)");

    // Home, Down to the drive that is gone, Enter; Up to the stick, Enter.
    replay("1 home\n2\n3 down\n4\n5 down\n6\n7 enter\n8\n9 up\n10\n11 enter\n12\n");
    BrowserScreen s;
    s.path = tree;
    s.drives = [&] { return drives; };
    startscreen(s);
    while (framecount() <= 7) ASSERT_TRUE(runframe(s));
    EXPECT_EQ(s.cursor, 2);
    EXPECT_EQ(s.info, "No media");
    EXPECT_EQ(s.path, tree);
    while (framecount() <= 9) ASSERT_TRUE(runframe(s));
    EXPECT_EQ(s.info, "Drive");
    while (framecount() <= 11) ASSERT_TRUE(runframe(s));
    EXPECT_EQ(s.path, dir / "stick/");
    EXPECT_EQ(s.entries[3].kind, browsekind::root);
    EXPECT_EQ(s.entries.back().filename, "stick/");
}

// Folders and games this user may not read (made unreadable with chmod, and
// looked at as an ordinary user, since root reads everything): a locked
// folder is listed and, when opened, says "Directory not readable" with the
// way back; an archive or game folder that cannot be read keeps its file
// name as caption.
TEST_F(BrowserScreenTest, FoldersThatMayNotBeReadAreListedAndSaySo)
{
    dir.mkdir("tree/locked");
    game("locked/inside.rpg", "Inside");
    game("closed.rpg", "Closed");
    game("open.rpg", "Open", "readable");
    GameFixture folder;
    folder.title = "Sealed";
    folder.writefolder(tree + "sealed.rpgdir");
    replay("1 l\n2\n3 enter\n4\n");
    asuser::handover(dir.path);
    for (const char* p : {"locked", "closed.rpg", "sealed.rpgdir"})
        ASSERT_EQ(::chmod((tree + p).c_str(), 0), 0) << p;

    auto show = [](const BrowseListing& l, size_t from) {
        std::string out = "[" + l.problem + "]";
        for (size_t i = from; i < l.entries.size(); ++i) {
            const BrowseEntry& e = l.entries[i];
            out += " " + e.filename + "=" + e.caption + "/" + e.about + "/" + std::to_string(e.kind);
        }
        return out;
    };
    const std::string t = tree;
    VD_AS_USER(seen, [&] {
        std::string path = t;
        BrowseListing top = buildlisting(path, false);
        std::string out = show(top, top.entries.size() - listed(top.entries).size()) + "\n";
        path = t + "locked/";
        BrowseListing inner = buildlisting(path, false);
        out += show(inner, inner.entries.size() - 1) + " " + path + "\n";
        // The same through the screen: "l" jumps to the locked folder, Enter opens it.
        BrowserScreen s;
        s.path = t;
        startscreen(s);
        while (framecount() <= 3)
            if (!runframe(s)) return out + "the screen ended";
        out += s.path + " [" + s.info + "] " + s.entries.back().filename + " " + s.answer;
        return out;
    });
    for (const char* p : {"locked", "closed.rpg", "sealed.rpgdir"}) ::chmod((tree + p).c_str(), 0755);

    EXPECT_EQ(seen, "[] locked=locked//2 closed.rpg=closed.rpg//3 open.rpg=Open/readable/3 "
                    "sealed.rpgdir=sealed.rpgdir//3\n"
                    "[Directory not readable] locked/=locked///1 " + tree + "locked/\n" +
                    tree + "locked/ [Directory not readable] locked/ ");
}

// The remembered path: Escape returns nothing, and the next call with an
// empty start path opens where the last one ended.
TEST_F(BrowserScreenTest, EscapeKeepsThePathForTheNextCall)
{
    dir.mkdir("tree/inner");
    GameFixture g;
    g.writerpg(tree + "inner/only.rpg");
    const fs::path before = fs::current_path();
    fs::current_path(tree);
    // The cursor starts on the current directory; Down is "inner".
    replay("1 down\n2\n3 enter\n4\n5 esc\n6\n");
    std::string start;
    EXPECT_EQ(browse(start, 0), "");
    EXPECT_EQ(start, "");   // an empty start path stays empty: the run remembers
    replay("1 enter\n2\n");
    EXPECT_EQ(browse(start, 0), tree + "inner/only.rpg");
    // A given start path gets the path the browser ended on.
    std::string given = tree;
    replay("1 down\n2\n3 enter\n4\n5 esc\n6\n");
    EXPECT_EQ(browse(given, 0), "");
    EXPECT_EQ(given, tree + "inner/");
    fs::current_path(before);
}

} // namespace
