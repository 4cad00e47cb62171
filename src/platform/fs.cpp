/*
 * Answers the game's file questions with plain POSIX calls: attribute bits, case-blind wildcard
 * matches, a private directory, a file lock and places to browse. Directory listings and single
 * paths get their bits from two separate classifiers that use the same numbering, so a changed bit
 * must be changed in both. The drive list is built on those two lookups. Failures come back as
 * values, such as -1, an empty list or false with a reason.
 */
#include "platform/fs.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// An entry whose kind the directory itself tells (and not a symbolic link):
// no look at the file is needed unless the read-only bit is wanted.
int classifyentry(int dirfd, const dirent* e, bool readonly)
{
    const std::string name = e->d_name;
    // Links and entries of unknown type (some file systems leave d_type unset) need the stat
    // below; a plain file or directory does so only for the read-only bit.
    if (readonly || (e->d_type != DT_REG && e->d_type != DT_DIR)) {
        struct stat st {};
        // The first call follows a link; when the target is gone, the second describes the link
        // itself, so the entry is still listed.
        if (::fstatat(dirfd, e->d_name, &st, 0) != 0 && ::fstatat(dirfd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            return -1;
        int a = 0;
        if (S_ISDIR(st.st_mode)) a |= 16;
        else if (S_ISREG(st.st_mode)) a |= 32;
        if (name[0] == '.') a |= 2;
        if (readonly && (::faccessat(dirfd, e->d_name, W_OK, 0) != 0 || (st.st_mode & 0222) == 0)) a |= 1;
        return a;
    }
    return (e->d_type == DT_DIR ? 16 : 32) | (name[0] == '.' ? 2 : 0);
}

int classify(const std::string& path, const std::string& name)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        // A dangling symbolic link is still an entry; it counts as a file.
        if (::lstat(path.c_str(), &st) != 0) return -1;
    }
    int a = 0;
    // The bits add up: a writable folder named ".git" gives 16 + 2 = 18. A socket or device sets
    // neither kind bit, so 0 is a valid answer and only a negative one means failure.
    if (S_ISDIR(st.st_mode)) a |= 16;
    else if (S_ISREG(st.st_mode)) a |= 32;
    if (!name.empty() && name[0] == '.') a |= 2;
    // Read-only: we may not write it, or nobody may (what a user who can
    // override permissions still sees as read-only).
    if (::access(path.c_str(), W_OK) != 0 || (st.st_mode & 0222) == 0) a |= 1;
    return a;
}

std::string lower(std::string s)
{
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool globmatch(const char* n, const char* p)
{
    // Iterative match with one backtrack point: linear in practice, and never
    // recursive however many stars a pattern holds.
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*n) {
        if (*p == '?' || (*p && *p != '*' && *p == *n)) {
            ++n;
            ++p;
        } else if (*p == '*') {
            star = p++;
            resume = n;
        } else if (star) {
            // Lets the latest star swallow one more character and tries again. With "abab" against
            // "*ab" the pattern runs out after the first "ab"; resume then moves to 1 and to 2,
            // where "ab" ends the name.
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (*p == '*') ++p;
    return *p == 0;
}

bool nameless(const DirEntry& a, const DirEntry& b)
{
    std::string la = lower(a.name), lb = lower(b.name);
    // Names that differ only in case fall through to byte order ("A" before "a"), so the result
    // does not depend on the order readdir gave.
    if (la != lb) return la < lb;
    return a.name < b.name;
}

} // namespace

std::vector<DirEntry> readdirectory(const std::string& dir, bool readonly)
{
    std::vector<DirEntry> out;
    std::string base = dir.empty() ? std::string(".") : dir;
    DIR* d = ::opendir(base.c_str());
    if (!d) return out;
    // The descriptor belongs to d and is closed with it.
    const int fd = ::dirfd(d);
    while (dirent* e = ::readdir(d)) {
        int a = classifyentry(fd, e, readonly);
        if (a < 0) continue;
        out.push_back({e->d_name, a});
    }
    ::closedir(d);
    std::sort(out.begin(), out.end(), nameless);
    return out;
}

int pathattribs(const std::string& path)
{
    // A trailing slash would leave an empty name and lose the hidden bit: "/home/u/.cfg/" must be
    // seen as ".cfg". "/" itself is kept.
    std::string p = path;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    auto slash = p.rfind('/');
    std::string name = slash == std::string::npos ? p : p.substr(slash + 1);
    return classify(p, name);
}

bool patternmatch(const std::string& name, const std::string& pattern)
{
    std::string n = lower(name), p = lower(pattern);
    if (globmatch(n.c_str(), p.c_str())) return true;
    if (n.find('.') == std::string::npos) return globmatch((n + ".").c_str(), p.c_str());
    return false;
}

bool ensureprivatedir(const std::string& path, std::string& why)
{
    // An existing path is no failure yet; the checks below decide whether it will do.
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        why = "cannot create " + path + ": " + std::strerror(errno);
        return false;
    }
    struct stat st {};
    // Must be lstat: stat would look through a symbolic link and the next test could never find
    // one.
    if (::lstat(path.c_str(), &st) != 0) {
        why = "cannot examine " + path + ": " + std::strerror(errno);
        return false;
    }
    if (S_ISLNK(st.st_mode)) {
        why = path + " is a symbolic link; refusing to use it";
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        why = path + " is not a directory";
        return false;
    }
    if (st.st_uid != ::getuid()) {
        why = path + " belongs to another user; refusing to use it";
        return false;
    }
    if ((st.st_mode & 077) != 0 && ::chmod(path.c_str(), 0700) != 0) {
        why = "cannot make " + path + " private: " + std::strerror(errno);
        return false;
    }
    return true;
}

FileLock::~FileLock() { release(); }

FileLock::FileLock(FileLock&& o) noexcept : fd_(o.fd_), path_(std::move(o.path_)) { o.fd_ = -1; }

FileLock& FileLock::operator=(FileLock&& o) noexcept
{
    // Without this test a self-move would release the lock it should keep.
    if (this != &o) {
        release();
        fd_ = o.fd_;
        path_ = std::move(o.path_);
        o.fd_ = -1;
    }
    return *this;
}

bool FileLock::acquire(const std::string& path, int& err)
{
    // An earlier lock goes first, so a failed acquire leaves the object holding nothing.
    release();
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        err = errno;
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved before close, which may change errno. A lock held elsewhere shows as EWOULDBLOCK.
        err = errno;
        ::close(fd);
        return false;
    }
    fd_ = fd;
    path_ = path;
    return true;
}

void FileLock::release()
{
    if (fd_ >= 0) {
        ::close(fd_);   // closing drops the flock
        fd_ = -1;
    }
    path_.clear();
}

long freememorykb()
{
    std::ifstream in("/proc/meminfo");
    std::string key;
    long value = 0;
    std::string unit;
    // Reads a name, a number and the rest of the line: "MemAvailable: 8123456 kB" gives 8123456. A
    // line of another shape ends the loop.
    while (in >> key >> value) {
        std::getline(in, unit);
        if (key == "MemAvailable:") return value;
    }
    return -1;
}

std::vector<Drive> drives()
{
    std::vector<Drive> out;
    out.push_back({"/", "root", false});
    const char* home = std::getenv("HOME");
    // The >= 0 test is needed because -1 has every bit set and would pass the test for 16.
    if (home && *home && pathattribs(home) >= 0 && (pathattribs(home) & 16)) {
        std::string h = home;
        if (h.back() != '/') h += '/';
        if (h != "/") out.push_back({h, "home", false});
    }
    const char* user = std::getenv("USER");
    if (user && *user && std::strchr(user, '/') == nullptr) {
        for (std::string base : {std::string("/media/") + user, std::string("/run/media/") + user}) {
            for (const DirEntry& e : readdirectory(base)) {
                if (!(e.attribs & 16) || e.name == "." || e.name == "..") continue;
                out.push_back({base + "/" + e.name + "/", e.name, true});
            }
        }
    }
    return out;
}

std::string currentdir()
{
    std::vector<char> buf(4096);
    for (;;) {
        if (::getcwd(buf.data(), buf.size())) return std::string(buf.data());
        // The buffer doubles from 4096 to at most 2097152 bytes; any error other than ERANGE gives
        // "." at once.
        if (errno != ERANGE || buf.size() > (1u << 20)) return ".";
        buf.resize(buf.size() * 2);
    }
}

} // namespace platform
