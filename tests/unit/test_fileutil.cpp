/*
 * Checks the file, search and path helpers, and the private directory, file lock and drive
 * functions, against a real file system. The SearchTree tests share a fixture that builds a small
 * tree of files and directories; the others make their own scratch directory or need none. Where a
 * test walks a table, a row holds an input and the wanted result, and the failure message names
 * the row.
 */
#include "platform/fs.h"
#include "util/fileutil.h"

#include "unit/tempdir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using Names = std::vector<std::string>;

// googletest builds a new fixture object for each test, so a test may add files to d without
// changing what the next one finds.
struct SearchTree : ::testing::Test {
    ScratchDir d;
    void SetUp() override
    {
        for (auto n : {"a.txt", "B.TXT", "noext", ".hidden", "ro.dat"}) d.write(n, "x");
        for (auto n : {"sub", ".hdir", "x.d"}) d.mkdir(n);
        ::chmod((d / "ro.dat").c_str(), 0444);
    }
};

TEST_F(SearchTree, PatternsAndMasks)
{
    // A mask bit admits a kind of entry: 1 read-only, 2 hidden, 16 directories, 32 files. So 38 =
    // 32 + 4 + 2 leaves out ro.dat, and 55 = 32 + 16 + 4 + 2 + 1 adds directories, with . and ..
    // first. A name without a dot matches both *.* and *. patterns. The order disregards case:
    // a.txt comes before B.TXT.
    struct { const char* pattern; int mask; Names want; } cases[] = {
        {"*.*", 239, {".hidden", "a.txt", "B.TXT", "noext", "ro.dat"}},
        {"*.*", 237, {"a.txt", "B.TXT", "noext", "ro.dat"}},           // no hidden files
        {"*.*", 38, {".hidden", "a.txt", "B.TXT", "noext"}},           // no read-only files
        {"*.txt", 239, {"a.txt", "B.TXT"}},                             // without regard to case
        {"?.TXT", 239, {"a.txt", "B.TXT"}},
        {"*.", 239, {"noext"}},
        {"noext.*", 239, {"noext"}},
        {"*", 55, {".", "..", ".hdir", ".hidden", "a.txt", "B.TXT", "noext", "ro.dat", "sub", "x.d"}},
        {"*.d", 16, {"x.d"}},
        {"*.d", 32, {}},
        {".h*", 16, {}},                                                 // a hidden directory needs bit 2 too
        {".h*", 18, {".hdir"}},
        {"missing/*.*", 239, {}},
    };
    for (auto& c : cases)
        EXPECT_EQ(searchdir(d / c.pattern, c.mask), c.want) << c.pattern << " mask " << c.mask;
}

TEST_F(SearchTree, IsFileAndIsDir)
{
    // A trailing slash is accepted for a directory. A pattern counts when it matches an entry of
    // the right kind: x.* finds the directory x.d, so isdir is true and isfile false.
    struct { const char* name; bool file, dir; } cases[] = {
        {".hidden", true, false}, {".hdir", false, true}, {"a.txt", true, false},
        {"sub", false, true}, {"sub/", false, true}, {"ro.dat", true, false},
        {"nothing", false, false}, {"*.TXT", true, false}, {"x.*", false, true},
    };
    for (auto& c : cases) {
        EXPECT_EQ(isfile(d / c.name), c.file) << c.name;
        EXPECT_EQ(isdir(d / c.name), c.dir) << c.name;
    }
    EXPECT_TRUE(isdir("/"));
    // Exact names are this system's names: case counts.
    EXPECT_FALSE(isfile(d / "A.TXT"));
}

TEST_F(SearchTree, FindFilesDirectoriesOnly)
{
    ScratchDir out;
    // Mask 16 alone lists .hdir here, while searchdir wants bit 2 as well for a hidden directory.
    findfiles(d.str() + "/*", 16, out / "list.txt");
    EXPECT_EQ(readlistfile(out / "list.txt"), (Names{".", "..", ".hdir", "sub", "x.d"}));
    EXPECT_FALSE(isfile(out / "list.txt.tmp"));
}

TEST_F(SearchTree, FindFilesNothingFoundKeepsTheOldList)
{
    ScratchDir out;
    out.write("list.txt", "old\n");
    findfiles(d.str() + "/*.zzz", 0, out / "list.txt");
    EXPECT_EQ(readwhole(out / "list.txt"), "old\n");
    EXPECT_FALSE(isfile(out / "list.txt.tmp"));
}

TEST_F(SearchTree, FindFilesSeesItsOwnScratchFile)
{
    // The result is collected in list.tmp, which already exists when the directory is searched and
    // so lists itself; list does not exist yet and is absent. Mask 0 still gives hidden and
    // read-only files.
    findfiles(d.str() + "/*.*", 0, d / "list");
    EXPECT_EQ(readlistfile(d / "list"),
              (Names{".hidden", "a.txt", "B.TXT", "list.tmp", "noext", "ro.dat"}));
    EXPECT_FALSE(isfile(d / "list.tmp"));
}

TEST(PathSplitters, Table)
{
    struct { const char* in; const char* path; const char* noext; const char* ext; } cases[] = {
        {"game.rpg", "game.rpg", "game", "rpg"},
        {"/a/b/game.rpg", "game.rpg", "/a/b/game", "rpg"},
        {"/a.dir/game", "game", "/a", ""},      // a "." in a directory counts for trimextension only
        {"noslash", "noslash", "noslash", ""},
        {"/a/b/", "", "/a/b/", ""},
        {"x.tar.gz", "x.tar.gz", "x.tar", "gz"},
    };
    for (auto& c : cases) {
        EXPECT_EQ(trimpath(c.in), c.path) << c.in;
        EXPECT_EQ(trimextension(c.in), c.noext) << c.in;
        EXPECT_EQ(justextension(c.in), c.ext) << c.in;
    }
}

TEST(ReadWriteShort, PositionsCountFromOne)
{
    ScratchDir d;
    d.write("w.bin", std::string("\x01\x02\xff\xff\x34", 5));
    std::FILE* f = std::fopen((d / "w.bin").c_str(), "r+b");
    ASSERT_NE(f, nullptr);
    // Values are signed 16-bit, low byte first. Position 2 covers 02 ff, which is 0xff02 or -254.
    // At position 5 just one byte is left and the high byte counts as 0.
    struct { long pos; int want; } reads[] = {
        {1, 0x0201}, {3, -1}, {2, -254}, {5, 0x34}, {6, 0}, {-2, 0}, {0, 0},
    };
    for (auto& r : reads) EXPECT_EQ(readshort(f, r.pos), r.want) << "position " << r.pos;
    std::fseek(f, 0, SEEK_SET);
    EXPECT_EQ(readshort(f, -1), 0x0201);   // current position, advancing
    EXPECT_EQ(readshort(f, -1), -1);
    // Position 2 is offset 1, so 34 12 lands on offsets 1 and 2. The next write, at offset 3,
    // stores -2 as fe ff, and the file keeps its five bytes.
    writeshort(f, 2, 0x11234);             // only the low 16 bits
    std::fseek(f, 3, SEEK_SET);
    writeshort(f, -1, -2);
    writeshort(f, -5, 77);                 // nothing
    std::fclose(f);
    EXPECT_EQ(readwhole(d / "w.bin"), std::string("\x01\x34\x12\xfe\xff", 5));
}

TEST(CopyFile, LargerThanOneBufferAndMissingSource)
{
    ScratchDir d;
    std::string bytes(40000, '\0');
    // The i / 251 term keeps the bytes from repeating every 256: byte 0 is 0 but byte 256 is 1, so
    // a block copied to the wrong place shows up.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) & 255);
    d.write("src", bytes);
    d.write("dst", std::string(50000, 'z'));   // replaced, not overlaid
    copyfile(d / "src", d / "dst");
    EXPECT_EQ(readwhole(d / "dst"), bytes);
    copyfile(d / "absent", d / "new");
    EXPECT_FALSE(isfile(d / "new"));
}

TEST(FileOps, TouchSafekillAndDelete)
{
    ScratchDir d;
    d.write("keep", "abc");
    touchfile(d / "keep");
    touchfile(d / "made");
    EXPECT_EQ(readwhole(d / "keep"), "abc");
    EXPECT_TRUE(isfile(d / "made"));
    safekill(d / "made");
    safekill(d / "never");
    EXPECT_FALSE(isfile(d / "made"));
    EXPECT_NO_THROW(deletefile(d / "never"));
    d.mkdir("adir");
    // A missing file is no error for deletefile, but a directory is one it cannot remove, and that
    // throws.
    EXPECT_THROW(deletefile(d / "adir"), FileError);
    makedir(d / "adir");                 // exists: ignored
    makedir(d / "no/such/parent");       // fails: ignored
    EXPECT_TRUE(isdir(d / "adir"));
}

TEST(PrivateDir, CreatedPrivateAndSymlinksRefused)
{
    ScratchDir d;
    std::string why;
    ASSERT_TRUE(platform::ensureprivatedir(d / "p", why)) << why;
    struct stat st {};
    ::lstat((d / "p").c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ::chmod((d / "p").c_str(), 0755);
    // An existing directory is accepted and its mode tightened from 0755 back to 0700.
    EXPECT_TRUE(platform::ensureprivatedir(d / "p", why));
    ::lstat((d / "p").c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    d.mkdir("elsewhere");
    // The link leads to a real directory, so it is the link itself that must cause the refusal;
    // lstat-style checks see it, following the link would not.
    ASSERT_EQ(::symlink((d / "elsewhere").c_str(), (d / "link").c_str()), 0);
    EXPECT_FALSE(platform::ensureprivatedir(d / "link", why));
    EXPECT_NE(why.find("symbolic link"), std::string::npos);
    d.write("plain", "");
    EXPECT_FALSE(platform::ensureprivatedir(d / "plain", why));
}

TEST(FileLockTest, SecondLockOnTheSameFileFails)
{
    ScratchDir d;
    platform::FileLock first, second;
    int err = 0;
    ASSERT_TRUE(first.acquire(d / "lockfile.tmp", err));
    // Both locks belong to one process, so the lock must go with the open file; a lock owned by
    // the process would let the second one through.
    EXPECT_FALSE(second.acquire(d / "lockfile.tmp", err));
    EXPECT_TRUE(err == EWOULDBLOCK || err == EAGAIN);
    first.release();
    EXPECT_TRUE(second.acquire(d / "lockfile.tmp", err));
}

TEST(Drives, RootFirstAndHomeFolder)
{
    auto drives = listdrives();
    ASSERT_FALSE(drives.empty());
    EXPECT_EQ(drives[0], "/");
    EXPECT_TRUE(drivehasmedia("/"));
    EXPECT_EQ(drivelabel("/no/such/drive/"), "<not ready>");
}

} // namespace
