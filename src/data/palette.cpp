// Master palettes (palettes.bin, or the older .mas) and 16-colour sprite
// palettes (.pal in its two layouts, with the defpal tables of defaults).
#include "data/palette.h"

#include "data/records.h"
#include "state/session.h"
#include "util/debuglog.h"
#include "util/fileutil.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Leaves the position at the end of the file, so callers must seek before reading. A failure
// counts as length 0, which fails their range checks.
long filelength(std::FILE* f)
{
    if (std::fseek(f, 0, SEEK_END) != 0) return 0;
    long n = std::ftell(f);
    return n < 0 ? 0 : n;
}

// 0..63 to 0..255: 0 stays 0, v becomes 4v + 3.
uint8_t sixtoeight(int32_t v, bool& bad)
{
    // bad is set here but never cleared, so one flag can gather the result of all 768 components.
    // 63 gives 255, the top of the byte.
    if (v < 0 || v > 63) { bad = true; v = v < 0 ? 0 : 63; }
    return static_cast<uint8_t>(v == 0 ? 0 : 4 * v + 3);
}

// cap counts array entries, 8 to a slot: with cap 16, slot 1 fits and slot 2 does not.
bool slotfits(int cap, int slot)
{
    if (slot < 0 || int64_t(slot) * 8 + 8 > cap) {
        debuglog("loadpal16: palette slot " + std::to_string(slot) + " lies outside its array");
        return false;
    }
    return true;
}

void clearslot(int32_t* array, int slot)
{
    for (int i = 0; i < 8; ++i) array[8 * slot + i] = 0;
}
} // namespace

// palettes.bin wins when it exists: a failure there leaves palette unchanged and does not fall
// back to .mas, where n plays no part.
void loadpalette(std::array<Rgb, 256>& palette, int n)
{
    std::string bin = workfile("palettes.bin");
    if (isfile(bin)) {
        File f(std::fopen(bin.c_str(), "rb"));
        if (!f) return;
        long len = filelength(f.get());
        std::array<uint8_t, 4> head{};
        std::fseek(f.get(), 0, SEEK_SET);
        if (std::fread(head.data(), 1, 4, f.get()) != 4) {
            debuglog("palettes.bin is too short for its header");
            return;
        }
        int64_t h = static_cast<int16_t>(head[0] | head[1] << 8);
        int64_t r = static_cast<int16_t>(head[2] | head[3] << 8);
        // h is the offset of palette 0 and r the step from one palette to the next: h 4, r 768 and
        // n 2 give 1540, so the file needs at least 2308 bytes.
        int64_t at = r * n + h;
        if (at < 0 || at + 768 > len) {
            debuglog("palette " + std::to_string(n) + " is not in palettes.bin");
            return;
        }
        std::array<uint8_t, 768> bytes{};
        std::fseek(f.get(), static_cast<long>(at), SEEK_SET);
        if (std::fread(bytes.data(), 1, bytes.size(), f.get()) != bytes.size()) return;
        for (int i = 0; i < 256; ++i) palette[i] = Rgb{bytes[3 * i], bytes[3 * i + 1], bytes[3 * i + 2]};
        return;
    }
    std::array<int32_t, 768> words{};
    loadmemimage(lumppath("mas"), words.data(), static_cast<int>(words.size()),
                 "master palette missing from " + session.gamebase);
    bool bad = false;
    for (int i = 0; i < 256; ++i)
        palette[i] = Rgb{sixtoeight(words[3 * i], bad), sixtoeight(words[3 * i + 1], bad),
                         sixtoeight(words[3 * i + 2], bad)};
    if (bad) debuglog("master palette components outside 0-63 were clamped");
}

void loadpal16(int32_t* array, int cap, int slot, int n, int spritetype, int spritenumber)
{
    if (!slotfits(cap, slot)) return;
    std::string path = lumppath("pal");
    std::array<int32_t, 8> head{};
    readrecord(head, path, 8, 0);
    if (head[0] == 4444) {
        // Record 0 is the header and its second word the highest palette number, so palette n is
        // record n + 1.
        int top = head[1];
        if (n >= 0 && n <= top) {
            // A record the file does not hold whole leaves the slot's colours
            // as they were (the record reader changes nothing then).
            readrecord(array + 8 * slot, 8, path, 8, n + 1);
        } else if (n == -1 && spritetype >= 0) {
            // defaultpalette returns 0 to 65535, never -1, so this call goes just one level deep.
            // A default above top clears the slot.
            loadpal16(array, cap, slot, defaultpalette(spritetype, spritenumber), -1, spritenumber);
        } else if (n == -1) {
            // No default to look up: the slot keeps its colours.
        } else {
            clearslot(array, slot);
        }
        return;
    }
    // The old layout: every palette in one memory image.
    std::vector<int32_t> all(801, 0);
    loadmemimage(path, all.data(), static_cast<int>(all.size()), "16-color palletes missing from " + session.gamebase);
    for (int i = 0; i < 8; ++i) {
        // Palette 3 takes words 24 to 31. Numbers below 0, -1 included, give zeros, since this
        // layout looks up no default.
        int64_t w = int64_t(n) * 8 + i;
        array[8 * slot + i] = (n >= 0 && w < static_cast<int64_t>(all.size())) ? all[static_cast<size_t>(w)] : 0;
    }
}

int defaultpalette(int spritetype, int spritenumber)
{
    std::string path = workfile("defpal" + std::to_string(spritetype) + ".bin");
    File f(std::fopen(path.c_str(), "rb"));
    // fopen can open a directory for reading on Linux, so isfile is checked as well.
    if (!f || !isfile(path)) {
        debuglog("Default palette file " + path + " does not exist");
        return 0;
    }
    long len = filelength(f.get());
    // 0 is also a real palette number, so a caller cannot tell a failure from a stored default of
    // 0.
    if (spritenumber < 0 || int64_t(spritenumber) * 2 + 2 > len) return 0;
    std::array<uint8_t, 2> b{};
    std::fseek(f.get(), static_cast<long>(spritenumber) * 2, SEEK_SET);
    if (std::fread(b.data(), 1, 2, f.get()) != 2) return 0;
    return b[0] | b[1] << 8;
}

void provisionalpalette(std::array<Rgb, 256>& palette)
{
    for (int i = 1; i < 16; ++i) {
        // Bit 8 adds 87 to each component, and 168 + 87 = 255 just fits a byte: entry 12 becomes
        // 255, 87, 87. Entry 0 and those from 16 up are not touched.
        int extra = (i & 8) ? 87 : 0;
        palette[i] = Rgb{static_cast<uint8_t>(((i & 4) ? 168 : 0) + extra),
                         static_cast<uint8_t>(((i & 2) ? 168 : 0) + extra),
                         static_cast<uint8_t>(((i & 1) ? 168 : 0) + extra)};
    }
}
