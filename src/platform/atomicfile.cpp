#include "platform/atomicfile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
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

} // namespace

bool replacefile(const std::string& path, const std::vector<uint8_t>& bytes, std::string& why)
{
    const std::string dir = dirof(path);
    // The old file's permissions (less the umask); a new file gets 0644 less the umask.
    struct stat st {};
    const mode_t mode = ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644;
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
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        // The new file is in place; a directory that cannot be flushed only
        // weakens the guarantee against a power cut, so it is not a failure.
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

bool readwholefile(const std::string& path, std::vector<uint8_t>& bytes, bool& exists)
{
    bytes.clear();
    exists = false;
    int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return errno == ENOENT;
    exists = true;
    uint8_t buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        bytes.insert(bytes.end(), buf, buf + n);
    }
    ::close(fd);
    return true;
}

bool dirwritable(const std::string& dir) { return ::access(dir.c_str(), W_OK | X_OK) == 0; }

} // namespace platform
