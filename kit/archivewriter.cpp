/*
 * Builds archive entries from named lumps and lists the entries of an existing archive without
 * loading their data. Both the in-memory and the file route end in writelumpentry, which gets its
 * stored name from archivelumpname, so a refused name throws before that entry has written a byte.
 * Reading works the other way, hopping from one header to the next by the sizes it finds. Writers
 * report trouble by throwing; the reader hands back a message with the entries found so far.
 */
#include "archivewriter.h"

#include "data/archive.h"

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

std::string archivelumpname(const std::string& name)
{
    if (name.empty() || name == "." || name == "..")
        throw std::invalid_argument("lump name \"" + name + "\" is not a file name");
    if (name.size() > 50) throw std::invalid_argument("lump name \"" + name + "\" is longer than 50 characters");
    std::string up = name;
    for (char& c : up) {
        // As a signed char, a byte above 0x7f would be negative and look like a control character.
        // Through the unsigned copy such bytes pass, and they are stored unchanged because only a
        // to z are folded.
        const unsigned char u = static_cast<unsigned char>(c);
        if (u == '/' || u == '\\' || u < 0x20 || u == 0x7f)
            throw std::invalid_argument("lump name \"" + name + "\" holds a path separator or control character");
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return up;
}

void writelumpentry(std::ostream& out, const std::string& name, const uint8_t* data, size_t size)
{
    // The size field has 32 bits, so a larger lump is refused before anything is written.
    if (size > 0xffffffffu) throw std::invalid_argument("lump " + name + " is larger than 4 GiB");
    const std::string stored = archivelumpname(name);
    out.write(stored.data(), static_cast<std::streamsize>(stored.size()));
    out.put('\0');
    uint8_t field[4];
    encodelumpsize(static_cast<uint32_t>(size), field);
    out.write(reinterpret_cast<const char*>(field), 4);
    if (size) out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void appendlumpentry(Bytes& archive, const std::string& name, const Bytes& data)
{
    std::ostringstream s(std::ios::binary);
    writelumpentry(s, name, data.data(), data.size());
    // The insert comes last, so an exception from writelumpentry leaves the archive as it was.
    const std::string b = s.str();
    archive.insert(archive.end(), b.begin(), b.end());
}

Bytes archivebytes(const LumpSet& lumps)
{
    Bytes out;
    for (const auto& [name, data] : lumps.lumps) appendlumpentry(out, name, data);
    return out;
}

void writearchivefile(const LumpSet& lumps, const std::filesystem::path& path)
{
    std::filesystem::path tmp = path;
    tmp += ".part";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) throw std::runtime_error("cannot write " + tmp.string());
        for (const auto& [name, data] : lumps.lumps) writelumpentry(out, name, data.data(), data.size());
        // Buffered data may fail only when it reaches the disk, so the stream is flushed before
        // its state is tested.
        out.flush();
        if (!out) {
            std::error_code ec;
            std::filesystem::remove(tmp, ec);
            throw std::runtime_error("cannot write " + tmp.string());
        }
    }
    std::error_code ec;
    // The inner block has closed the stream by now, so the file that takes over the name is
    // complete.
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        std::filesystem::remove(tmp, ec);
        throw std::runtime_error("cannot write " + path.string());
    }
}

std::vector<LumpInfo> readarchiveindex(const std::filesystem::path& path, std::string* problem)
{
    std::vector<LumpInfo> out;
    // Returns a copy of the entries gathered so far, so a damaged archive still gives a partial
    // list. The message is dropped if the caller passed no string.
    auto fail = [&](const std::string& why) {
        if (problem) *problem = why;
        return out;
    };
    if (problem) problem->clear();
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail("cannot open " + path.string());
    in.seekg(0, std::ios::end);
    const uint64_t length = static_cast<uint64_t>(in.tellg());
    uint64_t pos = 0;
    while (pos < length) {
        in.seekg(static_cast<std::streamoff>(pos));
        std::string name;
        int c = 0;
        // pos stops on the 0 byte. For a 5-letter name at byte 0 that is byte 5, the size field
        // fills bytes 6 to 9 and the data starts at 10. The cap of 64 keeps a file without a 0
        // from being read whole as one name.
        while (pos < length && (c = in.get()) != 0 && name.size() < 64) {
            name += static_cast<char>(c);
            ++pos;
        }
        if (name.size() > 50) return fail("lump name too long at byte " + std::to_string(pos - name.size()));
        if (pos >= length) {
            if (!name.empty()) return fail("trailing name \"" + name + "\" without a size");
            break;
        }
        ++pos;   // the 0
        for (char& ch : name)
            if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
        uint8_t field[4] = {0, 0, 0, 0};
        in.read(reinterpret_cast<char*>(field), 4);
        const uint32_t size = decodelumpsize(field);
        if (in.gcount() < 4) return fail("lump " + name + " has no complete size field");
        pos += 4;
        if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\") != std::string::npos)
            return fail("unsafe lump name \"" + name + "\"");
        if (size > length) return fail("lump " + name + " size " + std::to_string(size) + " exceeds the archive's length");
        out.push_back({name, pos, size});
        // This entry is already in the list when the overrun is reported, unlike one larger than
        // the whole file. In a 100-byte archive with data at 20, size 90 is listed and then
        // reported, while size 200 is only reported. pos has 64 bits, so the sum cannot wrap.
        if (pos + size > length) return fail("lump " + name + " runs past the end of the archive");
        pos += size;
    }
    return out;
}
