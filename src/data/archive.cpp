// Unpacking the game archive. The archive is read through one read-only
// descriptor and never changed; lump data is copied through one fixed
// buffer, so memory stays the same whatever the archive's size. Unwanted
// lumps are skipped by moving the read position, never read.
#include "data/archive.h"

#include "util/debuglog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <vector>

namespace {

// Closes a descriptor when it goes out of scope.
struct Fd {
    int fd = -1;
    explicit Fd(int f) : fd(f) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { if (fd >= 0) ::close(fd); }
};

std::string lowercase(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// A lump name becomes a file name in the destination directory, so it must
// name exactly one entry there and nothing else.
bool safelumpname(const std::string& name)
{
    if (name.empty() || name == "." || name == "..") return false;
    for (unsigned char c : name)
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7f) return false;
    return true;
}

// Reads the archive byte by byte for the entry headers, through a small
// window, tracking the position so that skipping data is only arithmetic.
struct HeaderReader {
    int fd;
    int64_t length;
    int64_t pos = 0;
    std::array<uint8_t, 4096> window{};
    int64_t windowstart = 0;
    int64_t windowlen = 0;

    bool ateof() const { return pos >= length; }
    // The next byte, or 0 past the end (the position still advances, as a
    // read past the end of a file yields nothing).
    uint8_t next()
    {
        if (pos >= length) { ++pos; return 0; }
        if (pos < windowstart || pos >= windowstart + windowlen) {
            windowstart = pos;
            ssize_t got = ::pread(fd, window.data(), window.size(), pos);
            windowlen = got > 0 ? got : 0;
            if (windowlen == 0) { ++pos; return 0; }
        }
        uint8_t b = window[static_cast<size_t>(pos - windowstart)];
        ++pos;
        return b;
    }
};

// The copy goes through a buffer rather than kernel-side (copy_file_range):
// a lump starts anywhere in the archive, so the kernel would copy each page
// of it from two pages of the archive, which costs it more than reading into
// a buffer that stays in the processor's cache and writing from it.
constexpr size_t copybuffersize = 256 * 1024;

// Copies up to size bytes from the archive at offset into out. Returns the
// number of bytes copied, which is short only when the archive ends (or a
// write fails).
int64_t copybytes(int in, int64_t offset, int out, int64_t size, std::vector<uint8_t>& buffer)
{
    int64_t done = 0;
    while (done < size) {
        size_t want = static_cast<size_t>(std::min<int64_t>(size - done, static_cast<int64_t>(buffer.size())));
        ssize_t n = ::pread(in, buffer.data(), want, offset + done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return done;
        ssize_t written = 0;
        while (written < n) {
            ssize_t w = ::write(out, buffer.data() + written, static_cast<size_t>(n - written));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) return done + written;
            written += w;
        }
        done += n;
    }
    return done;
}

// Opens destination + name for writing without following a planted symbolic
// link, and refuses the archive itself (a lump named like the archive that
// holds it would otherwise truncate the file being read).
int openlumpfile(const std::string& path, const struct stat& archivestat)
{
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        (st.st_dev == archivestat.st_dev && st.st_ino == archivestat.st_ino) ||
        (st.st_size != 0 && ::ftruncate(fd, 0) != 0)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Walks the entry headers from the start of the archive. For each entry,
// lump(name, data offset, size) returns false to stop. Returns the problem
// that ended the walk early (a bad name or size), empty otherwise; a name at
// the very end without a size ends it quietly.
template <typename F> std::string walklumps(HeaderReader& r, F lump)
{
    uint8_t c = r.next();
    while (!r.ateof()) {
        std::string name;
        while (!r.ateof() && c != 0 && name.size() < 64) {
            name += static_cast<char>(c);
            c = r.next();
        }
        if (name.size() > 50) return "corrupt lump file: lump name too long";
        name = lowercase(name);
        if (!safelumpname(name)) return "unsafe lump name " + name;
        if (r.ateof()) return {};   // a trailing name without a size
        uint8_t sizebytes[4];
        for (uint8_t& b : sizebytes) b = r.next();
        const uint32_t size = decodelumpsize(sizebytes);
        if (static_cast<int64_t>(size) > r.length)
            return "corrupt lump size" + std::to_string(size) + " exceeds source size" + std::to_string(r.length);
        const int64_t start = r.pos < r.length ? r.pos : r.length;
        if (!lump(name, start, size)) return {};
        r.pos += size;
        if (!r.ateof()) c = r.next();
    }
    return {};
}

// The last walk of indexarchive, for the unpacking that follows the check
// of the same file at start-up: the entry headers are scattered through the
// whole archive, so a second walk costs a read per lump. It is used only for
// the very file it was made from, unchanged since (same device and inode,
// size, and modification and change times to the nanosecond).
struct Walk {
    bool valid = false;
    struct stat identity {};
    std::vector<ArchiveIndex::Lump> lumps;   // every lump the walk yielded, a cut last one included
    std::string problem;                     // what ended the walk early, if not a cut lump
};
Walk lastwalk;

bool samefile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// The lumps of the archive open as fd, as walklumps yields them, from the
// last walk when it was of this file; returns the walk's problem.
template <typename F> std::string eachlump(int fd, const struct stat& st, F lump)
{
    if (lastwalk.valid && samefile(lastwalk.identity, st)) {
        for (const auto& l : lastwalk.lumps)
            if (!lump(l.name, l.offset, l.size)) return {};
        return lastwalk.problem;
    }
    HeaderReader r{fd, st.st_size};
    return walklumps(r, lump);
}

} // namespace

uint32_t decodelumpsize(const uint8_t b[4])
{
    return (uint32_t(b[1]) << 24) | (uint32_t(b[0]) << 16) | (uint32_t(b[3]) << 8) | uint32_t(b[2]);
}

void encodelumpsize(uint32_t s, uint8_t b[4])
{
    b[0] = static_cast<uint8_t>((s >> 16) & 255);
    b[1] = static_cast<uint8_t>((s >> 24) & 255);
    b[2] = static_cast<uint8_t>(s & 255);
    b[3] = static_cast<uint8_t>((s >> 8) & 255);
}

void extractlumps(const std::string& archive, const std::string& mask, const std::string& destdir)
{
    Fd in(::open(archive.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.fd < 0) return;
    struct stat archivestat {};
    if (::fstat(in.fd, &archivestat) != 0 || !S_ISREG(archivestat.st_mode)) return;

    const std::string lmask = lowercase(mask);
    const bool single = !mask.empty() && mask.find_first_of("*?") == std::string::npos;
    std::string dir = destdir;
    if (dir.empty()) dir = ".";
    if (dir.back() != '/') dir += '/';

    std::vector<uint8_t> buffer;
    std::string problem = eachlump(in.fd, archivestat, [&](const std::string& name, int64_t start, uint32_t size) {
        if (!wildmatch(name, lmask)) return true;
        Fd out(openlumpfile(dir + name, archivestat));
        if (out.fd < 0) return false;
        if (buffer.empty()) buffer.resize(copybuffersize);
        const int64_t copied = copybytes(in.fd, start, out.fd, size, buffer);
        if (copied < static_cast<int64_t>(size)) {
            debuglog("corrupt lump file: lump " + name + " runs past the end of the archive (" +
                     std::to_string(copied) + " of " + std::to_string(size) + " bytes)");
            return false;
        }
        return !single;
    });
    if (!problem.empty()) debuglog(problem);
}

ArchiveIndex indexarchive(const std::string& archive)
{
    ArchiveIndex index;
    // Not blocking: a pipe named like a game must not hang the check.
    Fd in(::open(archive.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    if (in.fd < 0 || ::fstat(in.fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        index.problem = std::string("cannot be read: ") + std::strerror(in.fd < 0 ? errno : EISDIR);
        return index;
    }
    HeaderReader r{in.fd, st.st_size};
    std::string cut;
    Walk walk;
    std::string problem = walklumps(r, [&](const std::string& name, int64_t start, uint32_t size) {
        walk.lumps.push_back({name, start, size});
        if (start + static_cast<int64_t>(size) > r.length) {
            cut = "lump " + name + " runs past the end of the file";
            return false;
        }
        index.complete.push_back({name, start, size});
        return true;
    });
    index.problem = problem.empty() ? cut : problem;
    walk.problem = problem;
    walk.identity = st;
    walk.valid = true;
    lastwalk = std::move(walk);
    return index;
}

bool readarchivelump(const std::string& archive, const std::string& name, size_t most, std::string& out)
{
    out.clear();
    Fd in(::open(archive.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    if (in.fd < 0 || ::fstat(in.fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    HeaderReader r{in.fd, st.st_size};
    bool found = false;
    walklumps(r, [&](const std::string& lump, int64_t start, uint32_t size) {
        if (lump != name) return true;
        found = true;
        out.resize(std::min<size_t>(size, most));
        ssize_t got = out.empty() ? 0 : ::pread(in.fd, out.data(), out.size(), start);
        out.resize(got > 0 ? static_cast<size_t>(got) : 0);
        return false;
    });
    return found;
}

void unpackarchive(const std::string& archive, const std::string& destdir)
{
    extractlumps(archive, "", destdir);
}
