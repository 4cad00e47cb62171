// The file system as the game sees it, on POSIX: directory entries with the
// attribute bits the game's searches expect, the private scratch directory,
// the advisory lock that tells running copies apart, and the browser drives.
#pragma once

#include <string>
#include <vector>

namespace platform {

// Attribute bits of a directory entry: 1 read-only (no write permission for
// us, or none for anybody), 2 hidden (name starts with "."), 4 system and 8 volume (never on this
// system), 16 directory, 32 archive (a regular file).
struct DirEntry {
    std::string name;
    int attribs = 0;
};

// Every entry of dir ("." and ".." included, as readdir reports them), with
// its attribute bits, sorted by name. A missing or unreadable directory gives
// nothing. Symbolic links are classified by what they point to. Without
// readonly the read-only bit is left out (0): it costs a check of every entry
// and most searches accept either.
std::vector<DirEntry> readdirectory(const std::string& dir, bool readonly = true);
// Attribute bits of one path, or -1 when it does not exist.
int pathattribs(const std::string& path);

// Wildcard match without regard to case: "*" any run, "?" one character.
// A name without "." also matches as if it ended in "." (so "*.*" matches
// every name, as the game's searches expect).
bool patternmatch(const std::string& name, const std::string& pattern);

// Makes (or checks) a directory that only this user can enter: created with
// mode 0700; an existing one must be a real directory (not a symbolic link)
// owned by us, and is narrowed to 0700. False, with the reason in why, when
// it cannot be used.
bool ensureprivatedir(const std::string& path, std::string& why);

// An exclusive advisory lock on a file, held until release or destruction.
class FileLock {
public:
    FileLock() = default;
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    FileLock(FileLock&& o) noexcept;
    FileLock& operator=(FileLock&& o) noexcept;
    // Opens (creating) path without following a symbolic link and locks it
    // without waiting. False, with errno's value in err, when it cannot.
    bool acquire(const std::string& path, int& err);
    void release();
    bool held() const { return fd_ >= 0; }
    const std::string& path() const { return path_; }

private:
    int fd_ = -1;
    std::string path_;
};

// Free memory in kilobytes (MemAvailable of /proc/meminfo), -1 when unknown.
long freememorykb();

// Browser drives: "/", the home folder and the mounts under /media/$USER and
// /run/media/$USER, each ending in "/".
struct Drive {
    std::string root;
    std::string label;
    bool removable = false;
};
std::vector<Drive> drives();

// The current directory (no trailing "/" except for the root).
std::string currentdir();

} // namespace platform
