/*
 * Saves the current map's header, NPCs, NPC definitions, tiles and passability to files and
 * restores them into the same global arrays the lump loaders fill. Flags choose the parts, and
 * each part has its own file, named by a base path plus a suffix. savemapstate and loadmapstate
 * build that base from the map number and pass it on to the functions that take a base. When a
 * part cannot be restored, it is loaded from the map's lump unless the caller forbids it. Tiles
 * and passability are taken back only when their saved size equals that of the lump.
 */
#include "world/mapstate.h"

#include "state/gamestate.h"
#include "state/session.h"
#include "data/archive.h"
#include "data/records.h"
#include "gfx/tilemap.h"
#include "util/debuglog.h"
#include "util/fileutil.h"
#include "world/map.h"
#include "world/mapfiles.h"
#include "world/npc.h"

#include <algorithm>
#include <cctype>
#include <fstream>

namespace {

// Has to match the field lists in savenpcs and restorenpcs; a new field needs all three changed,
// and shifts every record in files already saved.
constexpr int npcfieldcount = 9;
// Both capacities are taken from the array types, so they follow any change to the arrays.
constexpr int tilecap = static_cast<int>(std::tuple_size_v<decltype(maptiles)>);
constexpr int passcap = static_cast<int>(std::tuple_size_v<decltype(mappass)>);

// Takes a single part, not a combination of flags: a value that matches no case, passability
// included, gets the passability suffix.
const char* suffix(int part)
{
    switch (part) {
    case mappart::header: return "_map.tmp";
    case mappart::npcs: return "_l.tmp";
    case mappart::npcdefs: return "_n.tmp";
    case mappart::tiles: return "_t.tmp";
    default: return "_p.tmp";
    }
}
// Layers 1 and 2 of a remembered tile map: W and H as 16-bit words, then the
// two layers' cells, one byte each.
constexpr const char* upperlayers = "_u.tmp";

void writeints(const std::string& path, const int32_t* v, size_t n)
{
    std::vector<uint8_t> bytes(n * 4);
    for (size_t i = 0; i < n; ++i) {
        const uint32_t w = static_cast<uint32_t>(v[i]);
        // Low byte first whatever the machine's own order, the way readints puts it back: 258 is
        // written as 2, 1, 0, 0.
        for (int k = 0; k < 4; ++k) bytes[4 * i + static_cast<size_t>(k)] = static_cast<uint8_t>((w >> (8 * k)) & 255);
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) debuglog("map state not written: " + path);
}

// n 32-bit values; a short file reads 0 past its end. False when missing.
bool readints(const std::string& path, std::vector<int32_t>& v, size_t n)
{
    // Sized before the file is opened, so v has n zeros even when the result is false.
    v.assign(n, 0);
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::vector<uint8_t> bytes(n * 4, 0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    for (size_t i = 0; i < n; ++i) {
        uint32_t w = 0;
        for (int k = 0; k < 4; ++k) w |= static_cast<uint32_t>(bytes[4 * i + static_cast<size_t>(k)]) << (8 * k);
        v[i] = static_cast<int32_t>(w);
    }
    return true;
}

// Byte b of a map array: the arrays hold two bytes per element, low first.
int getbyte(const int32_t* a, int b) { return (b % 2 == 0 ? a[b / 2] : a[b / 2] >> 8) & 255; }
// Replaces one cell and keeps its neighbour in the same element: byte 4 is the low half of a[2]
// and byte 5 its high half.
void setbyte(int32_t* a, int b, int v)
{
    int32_t& w = a[b / 2];
    w = b % 2 == 0 ? ((w & ~0xFF) | (v & 255)) : ((w & 0xFF) | ((v & 255) << 8));
}

void savenpcs(const std::string& path)
{
    std::vector<int32_t> v;
    v.reserve(npcinstances * npcfieldcount);
    for (int i = 0; i < npcinstances; ++i) {
        const NpcInstance& n = npcs[static_cast<size_t>(i)];
        // Unlike the lump, the state also keeps the step and extra fields, and x and y are saved
        // in pixels, so restoring does no scaling.
        for (int32_t f : {n.x, n.y, n.stepx, n.stepy, n.id, n.facing, n.walk, n.extra1, n.extra2}) v.push_back(f);
    }
    writeints(path, v.data(), v.size());
}

bool restorenpcs(const std::string& path)
{
    std::vector<int32_t> v;
    // Returns before npcs is touched, so that the caller can still load the lump or keep the NPCs
    // as they are.
    if (!readints(path, v, npcinstances * npcfieldcount)) return false;
    for (auto& n : npcs) n = NpcInstance{};
    for (int i = 0; i < npcinstances; ++i) {
        NpcInstance& n = npcs[static_cast<size_t>(i)];
        const int32_t* f = &v[static_cast<size_t>(i * npcfieldcount)];
        // The values are taken by position, so their order has to match both the push order in
        // savenpcs and the declaration order of NpcInstance.
        n = NpcInstance{f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8]};
        // The limits are those of the lump loader, since a state file's values are no more certain
        // to be in range.
        if (n.id > npcdefcount || n.id < -npcdefcount) {
            debuglog("remembered NPC " + std::to_string(i) + " has definition " + std::to_string(n.id) + ": removed");
            n.id = 0;
        }
        if (n.facing < 0 || n.facing > 3) {
            debuglog("remembered NPC " + std::to_string(i) + " facing " + std::to_string(n.facing) + ": faces up");
            n.facing = 0;
        }
        if (n.walk < 0 || n.walk > 3) {
            debuglog("remembered NPC " + std::to_string(i) + " frame " + std::to_string(n.walk) + ": frame 0");
            n.walk = 0;
        }
    }
    return true;
}

void savedefs(const std::string& path)
{
    std::vector<int32_t> v;
    // Rows are appended one after another in definition order, which restoredefs undoes with d *
    // npcdefwords + k. The loader's change of speed 3 to 10 is already in them.
    for (const auto& d : npcdefs) v.insert(v.end(), d.begin(), d.end());
    writeints(path, v.data(), v.size());
}

bool restoredefs(const std::string& path)
{
    std::vector<int32_t> v;
    if (!readints(path, v, npcdefcount * npcdefwords)) return false;
    for (int d = 0; d < npcdefcount; ++d)
        for (int k = 0; k < npcdefwords; ++k)
            npcdefs[static_cast<size_t>(d)][static_cast<size_t>(k)] = v[static_cast<size_t>(d * npcdefwords + k)];
    return true;
}

// The width and height a lump or state file names at byte 7.
std::pair<int, int> sizeat7(const std::string& path, bool* found)
{
    // A missing file still yields two words, both 0, and validmapsize refuses a size of 0 x 0.
    std::vector<int32_t> w = readlumpwords(path, 7, 2, found);
    return {w[0], w[1]};
}

void savetiles(const std::string& base)
{
    const int w = mapwidth(), h = mapheight();
    if (!validmapsize(w, h)) {
        debuglog("map state: tile map of " + std::to_string(w) + "x" + std::to_string(h) + " not saved");
        return;
    }
    const int cells = w * h;
    // The length covers the four size bytes and layer 0 at one byte a cell; the upper layers go to
    // their own file below.
    savememimage(base + suffix(mappart::tiles), maptiles.data(), tilecap, cells + 4);
    std::vector<uint8_t> bytes(4 + 2 * static_cast<size_t>(cells), 0);
    bytes[0] = static_cast<uint8_t>(w & 255);
    bytes[1] = static_cast<uint8_t>(w >> 8);
    bytes[2] = static_cast<uint8_t>(h & 255);
    bytes[3] = static_cast<uint8_t>(h >> 8);
    // Layer 1 starts right after layer 0. With 200 cells it begins at byte 204 of maptiles and
    // layer 2 at byte 404, and both are copied in one run.
    for (int c = 0; c < 2 * cells; ++c) bytes[static_cast<size_t>(4 + c)] = static_cast<uint8_t>(getbyte(maptiles.data(), 4 + cells + c));
    std::ofstream out(base + upperlayers, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Layer 0 from the memory image, layers 1 and 2 from their own file when it
// was saved for the same size; the lump was loaded first, so the arrays
// already have the lump's shape and its upper layers.
void restoretilesfrom(const std::string& base, int w, int h)
{
    const int cells = w * h;
    std::vector<int32_t> image(static_cast<size_t>(tilecap), 0);
    loadmemimage(base + suffix(mappart::tiles), image.data(), tilecap, "Temporary tilemap is corrupt!");
    // Only layer 0 is copied from the image, so the size words and upper layers that loadtilemap
    // has just set stay as they are.
    for (int c = 0; c < cells; ++c) setbyte(maptiles.data(), 4 + c, getbyte(image.data(), 4 + c));
    std::ifstream in(base + upperlayers, std::ios::binary);
    if (!in) return;
    // One byte larger than a fitting file so that a longer one shows up: for 200 cells the file
    // has 404 bytes, and a read that fills all 405 is refused.
    std::vector<uint8_t> bytes(4 + 2 * static_cast<size_t>(cells) + 1, 0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    const bool fits = static_cast<size_t>(in.gcount()) == bytes.size() - 1 && (bytes[0] | (bytes[1] << 8)) == w &&
                      (bytes[2] | (bytes[3] << 8)) == h;
    if (!fits) {
        debuglog("map state: upper layers in " + base + upperlayers + " do not fit the map: kept from the lump");
        return;
    }
    for (int c = 0; c < 2 * cells; ++c) setbyte(maptiles.data(), 4 + cells + c, bytes[static_cast<size_t>(4 + c)]);
}

void restoretiles(int map, const std::string& base, bool fallback)
{
    bool found = false;
    // The lump's size is the reference. If the lump is missing it is 0 x 0, and the saved tiles
    // are not used.
    const auto [w, h] = sizeat7(numberedlumpname(map, "t"), nullptr);
    const std::string state = base + suffix(mappart::tiles);
    if (isfile(state) && validmapsize(w, h)) {
        const auto [sw, sh] = sizeat7(state, &found);
        if (found && sw == w && sh == h) {
            // Has to come before restoretilesfrom, which overwrites cells in place and leaves the
            // upper layers from the lump when their file is missing or does not fit.
            loadtilemap(map);
            restoretilesfrom(base, w, h);
            return;
        }
        debuglog("map state " + state + " is for a map of another size: tiles from the lump");
    }
    // Without fallback maptiles is left as it was, which may still be another map's tiles.
    if (fallback) loadtilemap(map);
}

void restorepass(int map, const std::string& base, bool fallback)
{
    bool found = false;
    const auto [w, h] = sizeat7(numberedlumpname(map, "p"), nullptr);
    const std::string state = base + suffix(mappart::passability);
    if (isfile(state) && validmapsize(w, h)) {
        const auto [sw, sh] = sizeat7(state, &found);
        if (found && sw == w && sh == h) {
            // The image is read into a buffer of the full array size, then copied cell by cell. No
            // lump is loaded first, unlike for tiles, as the single layer comes whole from the
            // state.
            std::vector<int32_t> image(static_cast<size_t>(passcap), 0);
            loadmemimage(state, image.data(), passcap, "Temporary passmap is corrupt!");
            mappass.fill(0);
            mappass[0] = w;
            mappass[1] = h;
            for (int c = 0; c < w * h; ++c) setbyte(mappass.data(), 4 + c, getbyte(image.data(), 4 + c));
            return;
        }
        debuglog("map state " + state + " is for a map of another size: passability from the lump");
    }
    if (fallback) loadpassmap(map);
}

// Restores the words of gmap and nothing that depends on them; restoremapheader adds the tile
// animation, page 3 and the outside mode. A missing file leaves gmap unchanged.
bool restoreheaderwords(const std::string& path)
{
    std::vector<int32_t> v;
    if (!readints(path, v, gmap.size())) return false;
    std::copy(v.begin(), v.end(), gmap.begin());
    return true;
}

} // namespace

std::string statename(int map, const std::string& prefix)
{
    // Prefix "state" and map 12 give a base ending in "/state12"; the header file then ends in
    // "/state12_map.tmp".
    return session.workingdir + "/" + prefix + std::to_string(map);
}

void savemapstate(int map, int flags, const std::string& prefix) { savemapstateto(statename(map, prefix), flags); }

void loadmapstate(int map, int flags, const std::string& prefix, bool nofallback)
{
    loadmapstatefrom(map, flags, statename(map, prefix), nofallback);
}

void savemapstateto(const std::string& base, int flags)
{
    if (flags & mappart::header) writeints(base + suffix(mappart::header), gmap.data(), gmap.size());
    if (flags & mappart::npcs) savenpcs(base + suffix(mappart::npcs));
    if (flags & mappart::npcdefs) savedefs(base + suffix(mappart::npcdefs));
    if (flags & mappart::tiles) savetiles(base);
    if (flags & mappart::passability) {
        // Uses the pass map's own size words, as loadpassmapfile accepts a size different from the
        // tile map's.
        const int w = std::clamp(mappass[0], 0, maxmapcells), h = std::clamp(mappass[1], 0, maxmapcells);
        if (validmapsize(w, h)) savememimage(base + suffix(mappart::passability), mappass.data(), passcap, w * h + 4);
        else debuglog("map state: pass map of " + std::to_string(w) + "x" + std::to_string(h) + " not saved");
    }
}

void loadmapstatefrom(int map, int flags, const std::string& base, bool nofallback)
{
    const bool fallback = !nofallback;
    // The && chain runs the restore whenever the flag is set and goes to the lump only when that
    // fails and fallback is allowed; the next two lines work alike.
    if ((flags & mappart::header) && !restoreheaderwords(base + suffix(mappart::header)) && fallback) loadmapheader(map);
    if ((flags & mappart::npcs) && !restorenpcs(base + suffix(mappart::npcs)) && fallback) loadnpclocations(map);
    if ((flags & mappart::npcdefs) && !restoredefs(base + suffix(mappart::npcdefs)) && fallback) loadnpcdefs(map);
    // Tiles come before passability because loadpassmap, the fallback of the next line, checks its
    // size against maptiles.
    if (flags & mappart::tiles) restoretiles(map, base, fallback);
    if (flags & mappart::passability) restorepass(map, base, fallback);
}

void deletemapstate(const std::string& base, int flags)
{
    for (int part : {mappart::header, mappart::npcs, mappart::npcdefs, mappart::tiles, mappart::passability})
        if (flags & part) safekill(base + suffix(part));
    // The upper layers have no flag of their own and go with the tiles; left behind, they could
    // later be joined to a newer layer 0 of the same size.
    if (flags & mappart::tiles) safekill(base + upperlayers);
}

void clearmapstates()
{
    for (const std::string& name : searchdir(session.workingdir + "/*.tmp", attr::readonly | attr::hidden | attr::system | attr::volume | attr::archive)) {
        std::string lower = name;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        // The lower-case copy serves only the comparison, and the file is removed under its name
        // as listed. States saved under a prefix that starts with neither word are not cleared
        // here.
        if (lower.rfind("map", 0) == 0 || lower.rfind("state", 0) == 0) safekill(workfile(name));
    }
}

bool restoremapheader(int map, const std::string& prefix)
{
    // When there is no saved header, this returns before anything is changed, so the caller can
    // load the lump instead.
    if (!restoreheaderwords(statename(map, prefix) + suffix(mappart::header))) return false;
    // The tileset, its animation and the outside mode follow the restored
    // header, as they would after loading it from the lumps.
    tileanimdefs.fill(0);
    // With a negative tileset the definitions stay 0, the same result as in loadmapheader.
    if (gmap[0] >= 0) {
        std::vector<int32_t> w = readlumpwords(lumppath("tap"), static_cast<long>(gmap[0]) * 80, 40);
        for (int i = 0; i < 40; ++i) tileanimdefs[static_cast<size_t>(i)] = w[static_cast<size_t>(i)];
    }
    for (auto& field : tileanimstate) field.fill(0);
    // Runs after the header words are back, because the choice of page 3 may depend on the
    // restored tileset.
    refreshpage3();
    setoutside(gmap[5] == 2 ? gmap[6] : -1);
    return true;
}
