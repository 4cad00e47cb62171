// A save never tears a slot or loses the old file: a write that fails, or a
// process killed while saving, leaves the old file or the new one, whole.
#include "state/gamestate.h"
#include "state/session.h"
#include "gamefixture.h"
#include "platform/atomicfile.h"
#include "save/savefile.h"
#include "save/savegame.h"
#include "world/walkabout.h"
#include "unit/asuser.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <thread>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct SaveSafety : ::testing::Test {
    TempDir dir{true};
    Bytes oldfile;

    void SetUp() override
    {
        allocatestate();
        session.workingdir = dir.path.string();
        session.archinym = "test";
        session.gamebase = (dir / "test").string();
        session.savefile = (dir / "test.sav").string();
        gold = 1;
        ASSERT_TRUE(savegame(0));
        ASSERT_TRUE(savegame(2));
        oldfile = readfilebytes(session.savefile);
        gold = 2;
        walk = WalkState{};
    }
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (auto& e : std::filesystem::directory_iterator(dir.path)) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
};

// A disk that fills up while writing: the old file stays byte for byte, no
// temporary file is left, the debug log says why and F2 says so on screen.
TEST_F(SaveSafety, AFailedWriteKeepsTheOldFileAndSaysSo)
{
    const std::vector<std::string> before = names();
    pid_t pid = ::fork();
    if (pid == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit small{1000, 1000};
        ::setrlimit(RLIMIT_FSIZE, &small);
        const bool saved = quicksave();
        ::_exit(!saved && walk.notice == "Game NOT saved!" && walk.noticecount > 0 ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(readfilebytes(session.savefile) == oldfile);
    std::vector<std::string> after = names();
    std::erase(after, "g_debug.txt");
    EXPECT_EQ(after, before);
    const Bytes log = readfilebytes(dir / "g_debug.txt");
    EXPECT_NE(std::string(log.begin(), log.end()).find("saving slot 32 failed"), std::string::npos);

    // Done again with room: the notice says it worked.
    EXPECT_TRUE(quicksave());
    EXPECT_EQ(walk.notice, "Game saved");
}

// A directory this user may not write: saving and deleting a slot fail,
// and the old file stays byte for byte.
TEST_F(SaveSafety, AReadOnlyDirectoryKeepsTheOldFile)
{
    asuser::handover(dir.path);
    ::chmod(dir.path.c_str(), 0555);
    VD_AS_USER(seen, [] {
        return std::string(savegame(0) ? "saved" : "not saved") + ", " + (deleteslot(2) ? "deleted" : "not deleted");
    });
    ::chmod(dir.path.c_str(), 0755);
    EXPECT_EQ(seen, "not saved, not deleted");
    EXPECT_TRUE(readfilebytes(session.savefile) == oldfile);
}

// Killed right before the new file takes the old one's place, and killed at
// moments spread over many saves: the file is always one whole version.
TEST_F(SaveSafety, AKilledSaveLeavesTheOldOrTheNewFile)
{
    pid_t pid = ::fork();
    if (pid == 0) {
        platform::replacefilehook = [](const std::string&) { ::kill(::getpid(), SIGKILL); };
        savegame(0);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_TRUE(readfilebytes(session.savefile) == oldfile);

    gold = 3;
    ASSERT_TRUE(savegame(0));
    const Bytes newfile = readfilebytes(session.savefile);
    for (int round = 0; round < 8; ++round) {
        pid = ::fork();
        if (pid == 0) {
            for (int n = 0;; ++n) {
                gold = n % 2 ? 3 : 2;
                savegame(0);
            }
        }
        ::usleep(static_cast<useconds_t>(2000 + 3000 * round));
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        const Bytes now = readfilebytes(session.savefile);
        gold = 2;
        SlotImage two;
        buildslotimage(two);
        Bytes withtwo = newfile;
        const Bytes t = two.bytes();
        std::copy(t.begin(), t.end(), withtwo.begin());
        EXPECT_TRUE(now == newfile || now == withtwo) << "round " << round;
    }
}

} // namespace

namespace {

// Where the game's directory cannot be written, saves go to the user's data
// directory under the same name.
TEST(SaveFilePlace, UnwritableGameDirectoryFallsBackToTheDataDirectory)
{
    TempDir home;
    const std::string old = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
    ::setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    EXPECT_EQ(choosesavefile((home / "game.sav").string()), (home / "game.sav").string());
    EXPECT_EQ(choosesavefile("/no/such/place/game.sav"), (home / "data/veldante/game.sav").string());
    EXPECT_TRUE(std::filesystem::is_directory(home / "data/veldante"));
    if (old.empty()) ::unsetenv("XDG_DATA_HOME");
    else ::setenv("XDG_DATA_HOME", old.c_str(), 1);
}

} // namespace

namespace {

std::vector<std::string> filesin(const std::filesystem::path& dir)
{
    std::vector<std::string> out;
    for (auto& e : std::filesystem::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

// Replacing a file again and again through the spare: each time the file
// holds exactly the new bytes whatever size the spare had, keeps the mode
// it was given, and only the file and its hidden spare are left.
TEST(ReplaceFile, RepeatedReplacementsGoThroughTheSpare)
{
    TempDir dir;
    const std::string path = (dir / "game.sav").string();
    std::string why;
    for (size_t size : {5000u, 60000u, 10u, 0u, 120000u, 7u}) {
        Bytes bytes(size);
        for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + size);
        ASSERT_TRUE(platform::replacefile(path, bytes, why)) << why;
        EXPECT_TRUE(readfilebytes(path) == bytes) << "size " << size;
        Bytes read{1};
        bool exists = false;
        EXPECT_TRUE(platform::readwholefile(path, read, exists));
        EXPECT_TRUE(exists && read == bytes) << "size " << size;
        if (size == 10) ::chmod(path.c_str(), 0600);
    }
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(filesin(dir.path), (std::vector<std::string>{".game.sav.spare", "game.sav"}));
}

// A missing file reads as empty and not there. A file that gives no length
// (a pipe, here fed 150,000 bytes) is read whole all the same, however far
// past the first guess it runs.
TEST(ReadWholeFile, MissingAndLengthlessFiles)
{
    TempDir dir;
    Bytes bytes{1, 2};
    bool exists = true;
    EXPECT_TRUE(platform::readwholefile((dir / "none.sav").string(), bytes, exists));
    EXPECT_FALSE(exists);
    EXPECT_TRUE(bytes.empty());

    const std::string pipe = (dir / "pipe").string();
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    Bytes fed(150000);
    for (size_t i = 0; i < fed.size(); ++i) fed[i] = static_cast<uint8_t>(i * 13 + i / 251);
    std::thread writer([&] {
        // A reader that stops early makes the writes fail, not the process.
        sigset_t pipesig;
        sigemptyset(&pipesig);
        sigaddset(&pipesig, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipesig, nullptr);
        std::ofstream out(pipe, std::ios::binary);
        out.write(reinterpret_cast<const char*>(fed.data()), static_cast<std::streamsize>(fed.size()));
    });
    const bool ok = platform::readwholefile(pipe, bytes, exists);
    writer.join();
    EXPECT_TRUE(ok && exists);
    EXPECT_TRUE(bytes == fed) << bytes.size() << " bytes";
}

// A spare that is a link to some other file is never written through: the
// other file stays as it was and the save still happens.
TEST(ReplaceFile, ASpareThatIsALinkIsLeftAlone)
{
    for (bool symbolic : {true, false}) {
        TempDir dir;
        const std::string path = (dir / "game.sav").string();
        const std::string other = (dir / "other.txt").string();
        const Bytes keep{'k', 'e', 'e', 'p'};
        writefilebytes(other, keep);
        writefilebytes(path, Bytes{'o', 'l', 'd'});
        const std::string spare = platform::sparefilename(path);
        if (symbolic) std::filesystem::create_symlink(other, spare);
        else std::filesystem::create_hard_link(other, spare);
        std::string why;
        const Bytes bytes(3000, 9);
        ASSERT_TRUE(platform::replacefile(path, bytes, why)) << why;
        EXPECT_TRUE(readfilebytes(path) == bytes) << (symbolic ? "symbolic" : "hard");
        EXPECT_TRUE(readfilebytes(other) == keep) << (symbolic ? "symbolic" : "hard");
    }
}

} // namespace
