/*
 * Reads the title and the about line of a game that has not been opened. gamebrowsetext fetches at
 * most 80 bytes, from a file in a folder or a lump in an archive, and hands them to
 * parsebrowsetext, which decodes each record through recordtext. No state is kept between calls,
 * and when the fetch fails the result has present false and empty texts.
 */
#include "data/browsetext.h"

#include "data/archive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>

namespace {

constexpr size_t recordbytes = 40, maxtext = 38;

std::string recordtext(std::string_view bytes, size_t record)
{
    unsigned char rec[recordbytes] = {};
    const size_t start = record * recordbytes;
    for (size_t i = 0; i < recordbytes && start + i < bytes.size(); ++i)
        rec[i] = static_cast<unsigned char>(bytes[start + i]);
    // The cast to int16_t makes a length word with its top bit set negative: bytes FF FF give -1
    // and so an empty text, not 65535 clamped to 38.
    int len = static_cast<int16_t>(static_cast<uint16_t>(rec[0] | (rec[1] << 8)));
    len = len < 0 ? 0 : std::min<int>(len, maxtext);
    std::string text(reinterpret_cast<const char*>(rec) + 2, static_cast<size_t>(len));
    // A length past the record's real end (a short file) reads zeros: the
    // text ends at the first one.
    return text.substr(0, text.find('\0'));
}

// The start of a regular file, never waiting on a pipe or a device.
bool readfilestart(const std::string& path, size_t most, std::string& out)
{
    out.clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (ok) {
        out.resize(most);
        // A failed read leaves out empty but still returns true, so the game counts as having a
        // browse.txt with blank texts.
        ssize_t got = ::pread(fd, out.data(), most, 0);
        out.resize(got > 0 ? static_cast<size_t>(got) : 0);
    }
    ::close(fd);
    return ok;
}

} // namespace

BrowseText parsebrowsetext(std::string_view bytes)
{
    BrowseText t;
    t.present = true;
    t.title = recordtext(bytes, 0);
    t.about = recordtext(bytes, 1);
    return t;
}

BrowseText gamebrowsetext(const std::string& gamepath, bool folder)
{
    std::string bytes;
    const size_t most = 2 * recordbytes;
    bool found = folder ? readfilestart(gamepath + "/browse.txt", most, bytes)
                        : readarchivelump(gamepath, "browse.txt", most, bytes);
    return found ? parsebrowsetext(bytes) : BrowseText{};
}
