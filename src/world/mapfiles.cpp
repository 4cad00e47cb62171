// Reading map lumps from explicit paths. Every size comes from the file, so
// each is checked against what the arrays can hold before anything is copied.
#include "world/mapfiles.h"

#include "state/gamestate.h"
#include "util/debuglog.h"
#include "util/errors.h"
#include "world/map.h"
#include "world/npc.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// An empty path and a failed open both give a null File, so callers test for a missing lump in one
// way.
File openread(const std::string& path)
{
    if (path.empty()) return File(nullptr);
    return File(std::fopen(path.c_str(), "rb"));
}

// Joins two bytes, low first, and passes through int16_t to carry the sign: 0xFE and 0xFF give -2,
// not 65534.
int32_t signword(int lo, int hi)
{
    return static_cast<int16_t>(static_cast<uint16_t>((lo & 255) | ((hi & 255) << 8)));
}

// An empty map the drawing and walking code can still work on.
void emptytilemap()
{
    maptiles.fill(0);
    maptiles[0] = 1;
    maptiles[1] = 1;
}

}  // namespace

bool validmapsize(int w, int h)
{
    // Each side is bounded before the product is formed, so it is at most 32000 * 32000 =
    // 1,024,000,000 and fits even a 32-bit long.
    return w > 0 && h > 0 && w <= maxmapcells && h <= maxmapcells &&
           static_cast<long>(w) * h <= maxmapcells;
}

// Clamped because the size word is read straight from the array; a negative value comes out as 0,
// which validmapsize refuses.
int mapwidth() { return std::clamp(maptiles[0], 0, maxmapcells); }
int mapheight() { return std::clamp(maptiles[1], 0, maxmapcells); }

long lumpfilesize(const std::string& path)
{
    File f = openread(path);
    if (!f) return -1;
    if (std::fseek(f.get(), 0, SEEK_END) != 0) return -1;
    return std::ftell(f.get());
}

std::vector<int32_t> readlumpwords(const std::string& path, long offset, int count, bool* found)
{
    // The result has count words whatever happens to the file, all 0 at first. The loaders below
    // rely on this and index it without checking its size.
    std::vector<int32_t> words(count > 0 ? static_cast<size_t>(count) : 0, 0);
    File f = openread(path);
    // Set before the early returns: it tells only that the file opened, not that any words were
    // read.
    if (found) *found = static_cast<bool>(f);
    if (!f || count <= 0 || offset < 0) return words;
    if (std::fseek(f.get(), offset, SEEK_SET) != 0) return words;
    std::vector<uint8_t> bytes(words.size() * 2, 0);
    size_t got = std::fread(bytes.data(), 1, bytes.size(), f.get());
    for (size_t i = 0; i < got; i += 2) {
        // A final odd byte is a word whose high half lies past the end: 0.
        words[i / 2] = signword(bytes[i], i + 1 < got ? bytes[i + 1] : 0);
    }
    return words;
}

bool loadtilemapfile(const std::string& path)
{
    long size = lumpfilesize(path);
    if (size < 0) {
        // A missing tile map reads as zero data; the map is then empty.
        debuglog("tilemap missing: " + path);
        emptytilemap();
        return true;
    }
    std::vector<int32_t> head = readlumpwords(path, 7, 2);
    int w = head[0], h = head[1];
    long cells = static_cast<long>(w) * h;
    long layerwords = cells / 2;
    // The product is only trusted with as many whole words as layer 0 has. A 5 x 3 map has 15
    // cells, so 7 words, and needs at least 11 + 14 = 25 bytes.
    if (!validmapsize(w, h) || size < 11 + 2 * layerwords) {
        debuglog("tilemap refused: width " + std::to_string(w) + " height " + std::to_string(h) +
                 " in " + std::to_string(size) + " bytes: " + path);
        emptytilemap();
        return false;
    }
    // Cleared so that a lump with a single layer leaves the upper two at 0 instead of keeping
    // cells of the previous map.
    maptiles.fill(0);
    maptiles[0] = w;
    maptiles[1] = h;
    // The layer count is not stored but told from the file size. With 200 cells a lump of 602
    // bytes or more is read as three layers, while one of 211 bytes holds just the first.
    int layers = size >= 3 * cells + 2 ? 3 : 1;
    // Layers follow one another without padding, so one read of all their
    // words gives the same byte string as reading them one layer at a time.
    std::vector<int32_t> cellwords = readlumpwords(path, 11, static_cast<int>(layers * layerwords));
    // Elements 0 and 1 hold the size, so cells start at element 2, two to an element.
    for (size_t i = 0; i < cellwords.size(); ++i) maptiles[2 + i] = cellwords[i];
    return true;
}

// Needs the tile map loaded first, as its size is used for comparison and for the fallback. The
// code carries on after fatalerror, so each path has to leave mappass in a state that can be used.
void loadpassmapfile(const std::string& path, const std::string& missingmessage,
                     const std::string& corruptmessage)
{
    long size = lumpfilesize(path);
    if (size < 0) {
        fatalerror(missingmessage);
        return;
    }
    std::vector<uint8_t> mark(1, 0);
    {
        File f = openread(path);
        // An unreadable first byte counts as 0 and so fails the test for 253 further down.
        if (!f || std::fread(mark.data(), 1, 1, f.get()) != 1) mark[0] = 0;
    }
    std::vector<int32_t> head = readlumpwords(path, 5, 3);   // length, W, H
    int w = head[1], h = head[2];
    long cells = static_cast<long>(w) * h;
    // Shared refusal: logs the numbers, reports the error, then leaves an open map with the tile
    // map's width and height so that both arrays agree.
    auto refuse = [&] {
        debuglog("passmap refused: width " + std::to_string(w) + " height " + std::to_string(h) +
                 " in " + std::to_string(size) + " bytes: " + path);
        fatalerror(corruptmessage);
        // No walls rather than walls of another map.
        mappass.fill(0);
        mappass[0] = maptiles[0];
        mappass[1] = maptiles[1];
    };
    if (!validmapsize(w, h) || size < 11 + 2 * (cells / 2)) {
        refuse();
        return;
    }
    if (mark[0] != 253) fatalerror(missingmessage);   // then read it anyway
    // A difference in size is only logged; mappass keeps the lump's own width and height.
    if (w != maptiles[0] || h != maptiles[1]) {
        debuglog("passmap is " + std::to_string(w) + "x" + std::to_string(h) + ", tilemap " +
                 std::to_string(maptiles[0]) + "x" + std::to_string(maptiles[1]) + ": " + path);
    }
    // The header's length counts the words of the whole array; it may claim
    // less or more than the shape: only the shape's words are kept.
    long n = static_cast<long>(std::nearbyint(head[0] / 2.0 - 1)) + 1;
    // Two size words plus the cells packed two to a word, rounded up: 200 cells want 102 words,
    // and 15 cells want 10. A header length of 204 bytes gives n = 102 as well.
    long want = 2 + (cells + 1) / 2;
    if (n > want) n = want;
    // Cells that a short header length leaves out stay 0.
    mappass.fill(0);
    if (n > 0) {
        std::vector<int32_t> words = readlumpwords(path, 7, static_cast<int>(n));
        for (size_t i = 0; i < words.size(); ++i) mappass[i] = words[i];
    }
    // Written again because an n of 0 or less copies nothing and would leave a size of 0 x 0.
    mappass[0] = w;
    mappass[1] = h;
}

void loadnpclocationsfile(const std::string& path)
{
    // The lump holds five arrays one after another: x, y, id, facing and walk. The fixed offsets
    // 300, 600, 900 and 1200 below have to change together with npcinstances.
    std::vector<int32_t> w = readlumpwords(path, 7, 5 * npcinstances);
    for (auto& n : npcs) n = NpcInstance{};
    for (int i = 0; i < npcinstances; ++i) {
        NpcInstance& n = npcs[i];
        n.x = w[i] * 20;
        // Tiles become pixels, and y is stored one tile too large: a stored 5 gives 5 * 20 - 20 =
        // 80, which is tile row 4.
        n.y = w[300 + i] * 20 - 20;
        n.id = w[600 + i];
        n.facing = w[900 + i];
        n.walk = w[1200 + i];
        // Ids of either sign are accepted up to npcdefcount; anything beyond becomes 0, so that a
        // stored id cannot point past the definitions.
        if (n.id > npcdefcount || n.id < -npcdefcount) {
            debuglog("NPC " + std::to_string(i) + " has definition " + std::to_string(n.id) +
                     " out of range: removed");
            n.id = 0;
        }
        if (n.facing < 0 || n.facing > 3) {
            debuglog("NPC " + std::to_string(i) + " facing " + std::to_string(n.facing) +
                     " out of range: faces up");
            n.facing = 0;
        }
        if (n.walk < 0 || n.walk > 3) {
            debuglog("NPC " + std::to_string(i) + " frame " + std::to_string(n.walk) +
                     " out of range: frame 0");
            n.walk = 0;
        }
    }
}

void loadnpcdefsfile(const std::string& path)
{
    std::vector<int32_t> w = readlumpwords(path, 7, npcdefcount * npcdefwords);
    for (int d = 0; d < npcdefcount; ++d) {
        // Definitions lie one after another, so word k of definition d is at d * npcdefwords + k.
        for (int k = 0; k < npcdefwords; ++k) npcdefs[d][k] = w[d * npcdefwords + k];
        // Speed 3 does not divide a 20-pixel step; it moves as 10.
        if (npcdefs[d][npcword::speed] == 3) npcdefs[d][npcword::speed] = 10;
    }
}

void loaddoorsfile(const std::string& path, int map)
{
    if (gen[genword::version] < 2) return;
    if (map < 0) {
        debuglog("doors of map " + std::to_string(map) + " out of range: no doors");
        doors.fill(0);
        return;
    }
    // Each map has 600 bytes: 100 x words, 100 y words and 100 existence words. Map 2 starts at
    // byte 1200.
    std::vector<int32_t> w = readlumpwords(path, static_cast<long>(map) * 600, 300);
    doors.fill(0);
    for (int i = 0; i < maxdoors; ++i) {
        doors[i] = w[i];
        doors[100 + i] = w[100 + i];
        // A whole word per door in the file shrinks to one bit here; any nonzero value counts as
        // existing.
        if (w[200 + i] != 0) setbit(doors, 200, i, true);
    }
}

bool doorexists(int i) { return i >= 0 && i < maxdoors && readbit(doors, 200, i); }

bool loaddoorlinksfile(const std::string& path, DoorLinks& links)
{
    bool found = false;
    // A missing lump gives 1000 zero words, so the copy below also clears what links held before;
    // only found tells the two cases apart.
    std::vector<int32_t> w = readlumpwords(path, 7, 5 * doorlinkcount, &found);
    for (int k = 0; k < doorlinkcount; ++k) {
        links.source[k] = w[k];
        links.dest[k] = w[200 + k];
        links.destmap[k] = w[400 + k];
        links.tag1[k] = w[600 + k];
        links.tag2[k] = w[800 + k];
    }
    return found;
}

std::string mapnamefile(const std::string& path, int map)
{
    if (map < 0) return {};
    std::vector<int32_t> w = readlumpwords(path, static_cast<long>(map) * 80, 40);
    // Records are 40 words: the low byte of word 0 is the length, and each later word carries one
    // character in its low byte. The cap of 39 keeps the loop inside the record.
    int len = w[0] & 255;
    if (len > 39) len = 39;
    std::string s;
    for (int i = 1; i <= len; ++i) s += static_cast<char>(w[i] & 255);
    return s;
}
