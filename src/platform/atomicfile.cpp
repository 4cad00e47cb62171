#include "platform/atomicfile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <cstdio>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

void (*replacefilehook)(const std::string& temppath) = nullptr;

namespace {

std::string dirof(const std::string& path)
{
    auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string failed(const std::string& what, int err) { return what + ": " + std::strerror(err); }

bool writeall(int fd, const uint8_t* p, size_t n)
{
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

bool pwriteall(int fd, const uint8_t* p, size_t n)
{
    off_t at = 0;
    while (n > 0) {
        ssize_t w = ::pwrite(fd, p, n, at);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += w;
        at += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

// Closes the descriptor it holds on every way out.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    bool ok() const { return fd_ >= 0; }
    int get() const { return fd_; }

private:
    int fd_;
};

// Makes a rename in dir survive a power cut. A directory that cannot be
// flushed only weakens that guarantee, so it is not a failure.
void flushdir(const std::string& dir)
{
    FileDescriptor dfd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dfd.ok()) ::fsync(dfd.get());
}

// The classic form: a fresh temporary file, flushed, renamed over the old one.
bool replacebyfreshfile(const std::string& path, const std::string& dir, mode_t mode,
                        const std::vector<uint8_t>& bytes, std::string& why)
{
    // A name of our own beside the file: created here, never an existing one.
    static unsigned serial = 0;
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = path + "." + std::to_string(::getpid()) + "-" + std::to_string(++serial) + ".tmp";
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        why = failed("cannot create a temporary file beside " + path, errno);
        return false;
    }
    auto abandon = [&](const std::string& what) {
        int err = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        why = failed(what, err);
        return false;
    };
    if (!writeall(fd, bytes.data(), bytes.size())) return abandon("cannot write " + temp);
    if (::fsync(fd) != 0) return abandon("cannot flush " + temp);
    if (replacefilehook) replacefilehook(temp);
    if (::close(fd) != 0) {
        int err = errno;
        ::unlink(temp.c_str());
        why = failed("cannot close " + temp, err);
        return false;
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        int err = errno;
        ::unlink(temp.c_str());
        why = failed("cannot rename " + temp + " to " + path, err);
        return false;
    }
    flushdir(dir);
    return true;
}

} // namespace

std::string sparefilename(const std::string& path)
{
    auto slash = path.rfind('/');
    if (slash == std::string::npos) return "." + path + ".spare";
    return path.substr(0, slash + 1) + "." + path.substr(slash + 1) + ".spare";
}

// Most saves replace a file that already exists. Then the bytes go into a
// spare file kept beside it, which is swapped with the old file in one step:
// the old file becomes the spare for the next save. Writing over blocks the
// spare already has costs no block allocation, no freeing of the old file's
// blocks and no new inode, so one save costs about one plain write. Whatever
// the spare holds is never read: the live name always points at a whole,
// flushed file. Where the swap cannot be done (first save, a file system
// without it, a spare that is not plainly ours) the fresh temporary file is
// used as before.
bool replacefile(const std::string& path, const std::vector<uint8_t>& bytes, std::string& why)
{
    const std::string dir = dirof(path);
    // The old file's permissions (less the umask); a new file gets 0644 less the umask.
    struct stat st {};
    const bool exists = ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    const mode_t mode = exists ? (st.st_mode & 07777) : 0644;
    if (!exists) return replacebyfreshfile(path, dir, mode, bytes, why);

    FileDescriptor dfd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // Two players saving into one directory must not write the one spare at
    // once; the lock (released when dfd closes) is on the directory because
    // the files trade names.
    int locked = -1;
    if (dfd.ok())
        while ((locked = ::flock(dfd.get(), LOCK_EX)) != 0 && errno == EINTR) {}
    const std::string spare = sparefilename(path);
    bool created = false;
    int sparefd = -1;
    if (locked == 0) {
        sparefd = ::open(spare.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
        if (sparefd < 0 && errno == ENOENT) {
            sparefd = ::open(spare.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
            created = sparefd >= 0;
        }
    }
    FileDescriptor fd(sparefd);
    struct stat sp {};
    // Only a plain file of ours with no other name may be written over.
    if (!fd.ok() || ::fstat(fd.get(), &sp) != 0 || !S_ISREG(sp.st_mode) || sp.st_nlink != 1 ||
        sp.st_uid != ::geteuid())
        return replacebyfreshfile(path, dir, mode, bytes, why);

    // A failed save leaves no file that was not there before, and a spare
    // that was there holds nothing, so a full disk gets its room back.
    auto abandon = [&](const std::string& what) {
        why = failed(what, errno);
        if (created) ::unlink(spare.c_str());
        else if (::ftruncate(fd.get(), 0) != 0) why += " (and the spare " + spare + " could not be emptied)";
        return false;
    };
    if ((sp.st_mode & 07777) != mode && ::fchmod(fd.get(), mode) != 0) return abandon("cannot set the mode of " + spare);
    if (static_cast<uint64_t>(sp.st_size) != bytes.size() && ::ftruncate(fd.get(), static_cast<off_t>(bytes.size())) != 0)
        return abandon("cannot resize " + spare);
    if (!pwriteall(fd.get(), bytes.data(), bytes.size())) return abandon("cannot write " + spare);
    if (::fsync(fd.get()) != 0) return abandon("cannot flush " + spare);
    if (replacefilehook) replacefilehook(spare);
    if (::renameat2(AT_FDCWD, spare.c_str(), AT_FDCWD, path.c_str(), RENAME_EXCHANGE) != 0) {
        // A file system that cannot swap still renames: the spare is whole
        // and flushed, so it may take the old file's place like a fresh one.
        if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return abandon("cannot swap " + spare + " with " + path);
        if (::rename(spare.c_str(), path.c_str()) != 0) return abandon("cannot rename " + spare + " to " + path);
    }
    // As in flushdir: the new file is in place either way.
    ::fsync(dfd.get());
    return true;
}

bool readwholefile(const std::string& path, std::vector<uint8_t>& bytes, bool& exists)
{
    bytes.clear();
    exists = false;
    int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return errno == ENOENT;
    exists = true;
    // Read straight into the vector, sized from the file's length with one
    // byte over, so that a file of the length it claims is read in one call
    // and seen to end in the next; one that grew meanwhile doubles the room.
    struct stat st{};
    size_t room = ::fstat(fd, &st) == 0 && st.st_size > 0 ? static_cast<size_t>(st.st_size) + 1 : 65536;
    bytes.resize(room);
    size_t at = 0;
    for (;;) {
        if (at == bytes.size()) bytes.resize(bytes.size() * 2);
        ssize_t n = ::read(fd, bytes.data() + at, bytes.size() - at);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            bytes.clear();
            return false;
        }
        if (n == 0) break;
        at += static_cast<size_t>(n);
    }
    ::close(fd);
    bytes.resize(at);
    return true;
}

bool dirwritable(const std::string& dir) { return ::access(dir.c_str(), W_OK | X_OK) == 0; }

} // namespace platform
