#include "save/savefile.h"

#include "state/session.h"
#include "platform/atomicfile.h"
#include "platform/platform.h"
#include "util/debuglog.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

// Record B's two halves of the globals, as word offsets into the slot.
constexpr int globalslow = slotrecordwords + 5013;
constexpr int globalshigh = slotrecordwords + 6513;
constexpr int maxglobal = 1024;

bool slotinrange(int s) { return s >= 0 && s < savefileslots; }

void putword(std::vector<uint8_t>& bytes, size_t at, int32_t w)
{
    bytes[at] = static_cast<uint8_t>(w & 255);
    bytes[at + 1] = static_cast<uint8_t>((w >> 8) & 255);
}

int32_t wordat(const uint8_t* p) { return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8))); }

// Reads n bytes at offset; what lies past the end of the file stays 0.
bool readrange(long offset, size_t n, std::vector<uint8_t>& out)
{
    out.assign(n, 0);
    std::ifstream in(session.savefile, std::ios::binary);
    if (!in) {
        std::error_code ec;
        if (!std::filesystem::exists(session.savefile, ec)) return true;
        debuglog("save file cannot be read: " + session.savefile);
        return false;
    }
    in.seekg(offset);
    if (!in) return true;
    in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(n));
    return true;
}

// Changes bytes of the save file: edit gets the whole file (grown with zeros
// to at least minsize) and changes it in memory; the result replaces the file.
template <typename Edit> bool rewritefile(size_t minsize, const std::string& what, Edit edit)
{
    std::vector<uint8_t> file;
    bool exists = false;
    if (!platform::readwholefile(session.savefile, file, exists)) {
        debuglog(what + " failed: the save file cannot be read: " + session.savefile);
        return false;
    }
    if (file.size() < minsize) file.resize(minsize, 0);
    edit(file);
    std::string why;
    if (!platform::replacefile(session.savefile, file, why)) {
        debuglog(what + " failed: " + why);
        return false;
    }
    return true;
}

} // namespace

std::vector<uint8_t> SlotImage::bytes() const
{
    std::vector<uint8_t> out(slotbytes);
    writebytes(out.data());
    return out;
}

void SlotImage::writebytes(uint8_t* out) const
{
    static_assert(slotbytes == 4 * slotrecordwords && slotrecordwords % 8 == 0, "a slot is its two records");
    // Eight words a step, as setbytes reads them: a save in a script loop
    // runs this for every save, and a checked build tests every step.
    for (const auto* rec : {&a, &b})
        for (size_t k = 0; k < slotrecordwords; k += 8, out += 16) {
            uint8_t bytes[16];
            for (size_t j = 0; j < 8; ++j) {
                const int32_t w = (*rec)[k + j];
                bytes[2 * j] = static_cast<uint8_t>(w & 255);
                bytes[2 * j + 1] = static_cast<uint8_t>((w >> 8) & 255);
            }
            std::memcpy(out, bytes, 16);
        }
}

void SlotImage::setbytes(const uint8_t* p, size_t n)
{
    // Each record from its offset: the whole words there, then an odd last
    // byte as the low half of a word, then zeros.
    auto fill = [p, n](std::array<int32_t, slotrecordwords>& rec, size_t from) {
        const size_t avail = from < n ? n - from : 0;
        size_t i = std::min<size_t>(avail / 2, slotrecordwords);
        // Eight words a step through local copies, then the rest one by one:
        // a checked build tests each pointer step and index, and this takes
        // two a step instead of three a word.
        // Nothing read from past the end: a short or empty read (no buffer
        // at all) must not even point there.
        const uint8_t* at = i > 0 ? p + from : p;
        int32_t* out = rec.data();
        size_t k = 0;
        for (; k + 8 <= i; k += 8) {
            uint8_t b[16];
            int32_t w[8];
            std::memcpy(b, at + 2 * k, 16);
            for (int j = 0; j < 8; ++j) w[j] = wordat(b + 2 * j);
            std::memcpy(out + k, w, sizeof w);
        }
        for (; k < i; ++k) rec[k] = wordat(at + 2 * k);
        if (i < slotrecordwords && avail > 2 * i) {
            const uint8_t pair[2] = {p[from + 2 * i], 0};
            rec[i++] = wordat(pair);
        }
        std::fill(rec.begin() + static_cast<long>(i), rec.end(), 0);
    };
    fill(a, 0);
    fill(b, 2 * static_cast<size_t>(slotrecordwords));
}

std::string choosesavefile(const std::string& besidegame)
{
    auto slash = besidegame.rfind('/');
    std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : besidegame.substr(0, slash));
    std::string name = slash == std::string::npos ? besidegame : besidegame.substr(slash + 1);
    if (platform::dirwritable(dir)) return besidegame;
    std::string base = platform::getenv("XDG_DATA_HOME");
    if (base.empty() || base[0] != '/') {
        std::string home = platform::getenv("HOME");
        if (home.empty()) return besidegame;
        base = home + "/.local/share";
    }
    std::string target = base + "/veldante";
    std::error_code ec;
    std::filesystem::create_directories(target, ec);
    if (!platform::dirwritable(target)) {
        debuglog("neither " + dir + " nor " + target + " can be written: saving will fail");
        return besidegame;
    }
    return target + "/" + name;
}

bool readslot(int s, SlotImage& out)
{
    out = SlotImage{};
    if (!slotinrange(s)) {
        debuglog("save slot " + std::to_string(s) + " out of range");
        return false;
    }
    std::vector<uint8_t> bytes;
    if (!readrange(static_cast<long>(slotbytes) * s, slotbytes, bytes)) return false;
    out.setbytes(bytes.data(), bytes.size());
    return true;
}

bool writeslot(int s, const SlotImage& image)
{
    if (!slotinrange(s)) {
        debuglog("save slot " + std::to_string(s) + " out of range");
        return false;
    }
    const size_t at = static_cast<size_t>(slotbytes) * static_cast<size_t>(s);
    return rewritefile(at + slotbytes, "saving slot " + std::to_string(s),
                       [&](std::vector<uint8_t>& file) { image.writebytes(file.data() + at); });
}

int slotversion(int slot)
{
    if (slot < 1 || slot > savefileslots) return 0;
    std::vector<uint8_t> bytes;
    if (!readrange(static_cast<long>(slotbytes) * (slot - 1), 2, bytes)) return 0;
    return wordat(bytes.data());
}

bool slotloadable(int s)
{
    int v = slotversion(s + 1);
    return v == 2 || v == 3;
}

bool deleteslot(int s)
{
    if (!slotinrange(s)) return false;
    const size_t at = static_cast<size_t>(slotbytes) * static_cast<size_t>(s);
    std::vector<uint8_t> first;
    if (!readrange(static_cast<long>(at), 2, first)) return false;
    if (first[0] == 0 && first[1] == 0) return true;   // empty already (or past the end)
    return rewritefile(0, "deleting slot " + std::to_string(s), [&](std::vector<uint8_t>& file) {
        putword(file, at, 0);
    });
}

bool readsavedglobals(int s, int first, int last, std::vector<int32_t>& out)
{
    out.clear();
    if (s < 0 || s > 31 || first < 0 || last < first || last > maxglobal) return false;
    const long base = static_cast<long>(slotbytes) * s;
    std::vector<uint8_t> lo, hi;
    if (!readrange(base + 2L * (globalslow + first), static_cast<size_t>(2 * (last - first + 1)), lo) ||
        !readrange(base + 2L * (globalshigh + first), static_cast<size_t>(2 * (last - first + 1)), hi))
        return false;
    for (int g = 0; g <= last - first; ++g) {
        const uint32_t low = static_cast<uint16_t>(wordat(&lo[static_cast<size_t>(2 * g)]));
        const uint32_t high = static_cast<uint32_t>(wordat(&hi[static_cast<size_t>(2 * g)]));
        out.push_back(static_cast<int32_t>((high << 16) | low));
    }
    return true;
}

bool writesavedglobals(int s, int first, int last, const int32_t* values)
{
    if (s < 0 || s > 31 || first < 0 || last < first || last > maxglobal) return false;
    const size_t base = static_cast<size_t>(slotbytes) * static_cast<size_t>(s);
    return rewritefile(base + slotbytes, "writing saved globals of slot " + std::to_string(s),
                       [&](std::vector<uint8_t>& file) {
                           for (int g = first; g <= last; ++g) {
                               const int32_t v = values[g - first];
                               putword(file, base + 2 * static_cast<size_t>(globalslow + g), v & 0xFFFF);
                               putword(file, base + 2 * static_cast<size_t>(globalshigh + g), v >> 16);
                           }
                       });
}
