// Word records and byte records: fixed-size records with no header, record i
// of a file of s-byte records at byte i * s. Every read stops at the size of
// the buffer it fills, whatever the caller asks for.
#include "data/records.h"

#include "gfx/video.h"
#include "util/debuglog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Closes a stdio file when it goes out of scope.
struct File {
    std::FILE* f = nullptr;
    File(const std::string& path, const char* mode) : f(std::fopen(path.c_str(), mode)) {}
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File() { if (f) std::fclose(f); }
};

// Opens for reading and writing, creating the file when it is missing and
// never truncating one that exists.
std::FILE* openforupdate(File& holder, const std::string& path)
{
    if (holder.f) return holder.f;
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return nullptr;
    holder.f = ::fdopen(fd, "r+b");
    if (!holder.f) ::close(fd);
    return holder.f;
}

int64_t filelength(std::FILE* f)
{
    const int64_t here = ftello(f);
    if (fseeko(f, 0, SEEK_END) != 0) return -1;
    const int64_t len = ftello(f);
    fseeko(f, here, SEEK_SET);
    return len;
}

int32_t widen(uint8_t lo, uint8_t hi)
{
    return static_cast<int16_t>(static_cast<uint16_t>(lo | (hi << 8)));
}

void logclamp(const char* what, int n, int cap)
{
    debuglog(std::string(what) + ": record of " + std::to_string(n) + " words does not fit a buffer of " +
             std::to_string(cap));
}

// A record's bytes as words into array, as many as cap holds.
void widenrecord(int32_t* array, int cap, const uint8_t* bytes, int n)
{
    const int fit = std::min(n, std::max(cap, 0));
    if (fit < n) logclamp("readrecord", n, cap);
    for (int k = 0; k < fit; ++k) array[k] = widen(bytes[2 * static_cast<size_t>(k)], bytes[2 * static_cast<size_t>(k) + 1]);
}

// Closes a file descriptor when it goes out of scope.
struct Fd {
    int fd;
    explicit Fd(int d) : fd(d) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { ::close(fd); }
};

struct RecordTarget {
    int32_t* array = nullptr;
    int cap = 0;
    int size = 0;     // bytes per record
    int page = -1;    // video page, or negative for the array
};
RecordTarget target;

} // namespace

// ---------------------------------------------------------------- word records

bool readrecordfrom(int32_t* array, int cap, std::FILE* f, int n, int i)
{
    if (n <= 0 || !f) return false;
    if (i != -1) {
        if (i < 0) return false;
        if (fseeko(f, static_cast<int64_t>(i) * n * 2, SEEK_SET) != 0) return false;
    }
    const int64_t here = ftello(f);
    const int64_t len = filelength(f);
    if (here < 0 || len < 0 || here + static_cast<int64_t>(n) * 2 > len) return false;
    std::vector<uint8_t> bytes(static_cast<size_t>(n) * 2);
    if (std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size()) return false;
    widenrecord(array, cap, bytes.data(), n);
    return true;
}

bool readrecord(int32_t* array, int cap, const std::string& path, int n, int i)
{
    if (n <= 0) return false;
    // The same read as readrecordfrom on a file just opened (record -1 is the
    // first), without a stdio buffer: the tag tables and a battle's set-up
    // read hundreds of records, each from a file opened for it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        debuglog("File not found loading record " + std::to_string(i) + " from " + path);
        std::fill_n(array, std::min(n, std::max(cap, 0)), 0);
        return false;
    }
    const Fd closer{fd};
    if (i < -1) return false;
    const int64_t at = i == -1 ? 0 : static_cast<int64_t>(i) * n * 2;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || at + static_cast<int64_t>(n) * 2 > static_cast<int64_t>(st.st_size)) return false;
    std::vector<uint8_t> bytes(static_cast<size_t>(n) * 2);
    if (::pread(fd, bytes.data(), bytes.size(), static_cast<off_t>(at)) != static_cast<ssize_t>(bytes.size())) return false;
    widenrecord(array, cap, bytes.data(), n);
    return true;
}

RecordSet::RecordSet(std::string path, int n, int count) : path_(std::move(path)), n_(n)
{
    const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    const Fd closer{fd};
    open_ = true;
    struct stat st {};
    if (n <= 0 || count <= 0 || ::fstat(fd, &st) != 0) return;
    const int64_t want = std::min<int64_t>(static_cast<int64_t>(st.st_size), static_cast<int64_t>(count) * n * 2);
    bytes_.resize(static_cast<size_t>(std::max<int64_t>(want, 0)));
    size_t got = 0;
    while (got < bytes_.size()) {
        const ssize_t r = ::pread(fd, bytes_.data() + got, bytes_.size() - got, static_cast<off_t>(got));
        if (r <= 0) break;
        got += static_cast<size_t>(r);
    }
    bytes_.resize(got);
}

bool RecordSet::read(int32_t* array, int cap, int i) const
{
    // A missing file logs and clears the record as readrecord does.
    if (!open_) return readrecord(array, cap, path_, n_, i);
    if (n_ <= 0 || i < -1) return false;
    const int64_t at = i == -1 ? 0 : static_cast<int64_t>(i) * n_ * 2;
    if (at + static_cast<int64_t>(n_) * 2 > static_cast<int64_t>(bytes_.size())) return false;
    widenrecord(array, cap, bytes_.data() + at, n_);
    return true;
}

void writerecordto(const int32_t* array, int cap, std::FILE* f, int n, int i)
{
    if (n <= 0 || !f) return;
    if (i != -1) {
        if (i < 0) return;
        if (fseeko(f, static_cast<int64_t>(i) * n * 2, SEEK_SET) != 0) return;
    }
    // Words past the end of the buffer are written as 0, so the record on disk
    // keeps its full size.
    std::vector<uint8_t> bytes(static_cast<size_t>(n) * 2, 0);
    const int fit = std::min(n, std::max(cap, 0));
    for (int k = 0; k < fit; ++k) {
        const uint32_t w = static_cast<uint32_t>(array[k]);
        bytes[2 * k] = static_cast<uint8_t>(w & 255);
        bytes[2 * k + 1] = static_cast<uint8_t>((w >> 8) & 255);
    }
    std::fwrite(bytes.data(), 1, bytes.size(), f);
}

void writerecord(const int32_t* array, int cap, const std::string& path, int n, int i)
{
    if (n <= 0 || i < -1) return;
    File f(path, "r+b");
    if (!openforupdate(f, path)) return;
    writerecordto(array, cap, f.f, n, i);
}

// ---------------------------------------------------------------- byte records

void setrecordtarget(int32_t* array, int cap, int recordbytes, int page)
{
    target = RecordTarget{array, cap, recordbytes, page};
}

void loadrecordbytes(const std::string& path, int i, int row)
{
    const int s = target.size;
    if (s <= 0 || i < 0) return;
    File f(path, "rb");
    if (!f.f) return;
    std::vector<uint8_t> bytes(static_cast<size_t>(s), 0);
    size_t got = 0;
    if (fseeko(f.f, static_cast<int64_t>(i) * s, SEEK_SET) == 0) got = std::fread(bytes.data(), 1, bytes.size(), f.f);

    if (target.page >= 0) {
        if (target.page > 3 || row < 0 || row >= pageheight) {
            debuglog("loadrecordbytes: page " + std::to_string(target.page) + " row " + std::to_string(row) +
                     " is outside the video pages");
            return;
        }
        // Bytes the file does not hold leave the page's pixels as they were.
        Page& pg = vpage(target.page);
        const size_t start = static_cast<size_t>(row) * pagewidth;
        const size_t fit = std::min(got, pg.size() - start);
        std::copy_n(bytes.begin(), fit, pg.begin() + static_cast<std::ptrdiff_t>(start));
        return;
    }
    if (!target.array) return;
    // Bytes past the end of the file read as 0, so a short file never shows a
    // previous record's data.
    const int elements = (s + 1) / 2;
    const int fit = std::min(elements, std::max(target.cap, 0));
    if (fit < elements) logclamp("loadrecordbytes", elements, target.cap);
    for (int k = 0; k < fit; ++k) {
        const size_t b = static_cast<size_t>(2 * k);
        target.array[k] = (b + 1 < bytes.size()) ? widen(bytes[b], bytes[b + 1]) : bytes[b];
    }
}

void saverecordbytes(const std::string& path, int i, int row)
{
    const int s = target.size;
    if (s <= 0 || i < 0) return;
    std::vector<uint8_t> bytes(static_cast<size_t>(s), 0);
    if (target.page >= 0) {
        if (target.page > 3 || row < 0 || row >= pageheight) {
            debuglog("saverecordbytes: page " + std::to_string(target.page) + " row " + std::to_string(row) +
                     " is outside the video pages");
            return;
        }
        const Page& pg = vpage(target.page);
        const size_t start = static_cast<size_t>(row) * pagewidth;
        std::copy_n(pg.begin() + static_cast<std::ptrdiff_t>(start), std::min(bytes.size(), pg.size() - start),
                    bytes.begin());
    } else {
        if (!target.array) return;
        const int fit = std::min((s + 1) / 2, std::max(target.cap, 0));
        for (int k = 0; k < fit; ++k) {
            const uint32_t w = static_cast<uint32_t>(target.array[k]);
            bytes[static_cast<size_t>(2 * k)] = static_cast<uint8_t>(w & 255);
            if (2 * k + 1 < s) bytes[static_cast<size_t>(2 * k + 1)] = static_cast<uint8_t>((w >> 8) & 255);
        }
    }
    File f(path, "r+b");
    if (!openforupdate(f, path)) return;
    if (fseeko(f.f, static_cast<int64_t>(i) * s, SEEK_SET) != 0) return;
    std::fwrite(bytes.data(), 1, bytes.size(), f.f);
}
