// Writing a map's lumps in the layouts the player reads: grids behind the
// 7-byte header, NPC and door arrays, and records of the shared lumps.
#include "mapsource.h"

#include "buildsteps.h"

#include <cstdio>

// A key's position is its index in MapSource::header, and writemaplumps stores word i at byte 2 *
// i of the map's record. Reordering the keys would move values in the written lump.
const char* const mapheaderkeys[20] = {
    "tileset", "music", "minimap", "save", "nameframes", "edge", "outside", "autorun", "autorunarg",
    "harmdamage", "harmflash", "footoffset", "afterbattle", "insteadofbattle", "eachstep", "keypress",
    "draworder", "npcstate", "tilestate", "layers",
};
// The same rule holds here: the position is the word's index within a 15-word NPC definition.
const char* const npcdefkeys[15] = {
    "picture", "palette", "move", "speed", "textbox", "facing", "item", "push",
    "activation", "tag1", "tag2", "onetime", "script", "scriptarg", "vehicle",
};

namespace {

// Exact, case-sensitive match; `keys` must hold at least n entries.
int findkey(const char* const* keys, int n, const std::string& key)
{
    for (int i = 0; i < n; ++i)
        if (key == keys[i]) return i;
    return -1;
}

// Appends the low 16 bits, low byte first. Going through unsigned gives negative values their
// two's complement bytes: -3 becomes FD FF.
void putword(Bytes& b, int v)
{
    b.push_back(static_cast<uint8_t>(v & 255));
    b.push_back(static_cast<uint8_t>((static_cast<unsigned>(v) >> 8) & 255));
}

// Overwrites the word at byte offset `at`, growing the buffer with zeros only when the word would
// not fit, so the other bytes stay as they are.
void setword(Bytes& b, size_t at, int v)
{
    if (b.size() < at + 2) b.resize(at + 2, 0);
    b[at] = static_cast<uint8_t>(v & 255);
    b[at + 1] = static_cast<uint8_t>((static_cast<unsigned>(v) >> 8) & 255);
}

// The memory-image header: mark, segment 9999h, offset 0, length. The length
// field is 16 bits; a three-layer map may not fit it, and the player sizes
// tile maps by the file instead.
Bytes imageheader(size_t length)
{
    Bytes b{0xFD, 0x99, 0x99, 0, 0};
    putword(b, static_cast<int>(length > 32767 ? 32767 : length));
    return b;
}

// The 4 added to the length covers the width and height words: one 20x10 grid gives length 204 and
// a lump of 211 bytes. Each grid must be empty or hold exactly w * h cells; an empty one is
// written as zeros.
Bytes gridlump(int w, int h, const std::vector<const std::vector<uint8_t>*>& grids)
{
    size_t cells = static_cast<size_t>(w) * h;
    Bytes b = imageheader(cells * grids.size() + 4);
    putword(b, w);
    putword(b, h);
    for (const auto* g : grids) {
        if (g->empty()) b.insert(b.end(), cells, 0);
        else b.insert(b.end(), g->begin(), g->end());
    }
    return b;
}

// The length counts bytes, two per word: 1500 words give length 3000 and a lump of 3007 bytes.
Bytes wordlump(const std::vector<int32_t>& words)
{
    Bytes b = imageheader(words.size() * 2);
    for (int32_t w : words) putword(b, w);
    return b;
}

[[noreturn]] void fail(const std::string& where, const std::string& what)
{
    throw BuildError(where + ": " + what);
}

}  // namespace

int mapheaderword(const std::string& key) { return findkey(mapheaderkeys, 20, key); }
int npcdefword(const std::string& key) { return findkey(npcdefkeys, 15, key); }

std::string kitnumberedlump(const std::string& archinym, int n, const std::string& code)
{
    // With archinym "game" and code "t", map 7 becomes game.t07 and map 123 becomes 123.t.
    if (n < 100) {
        char digits[16];
        std::snprintf(digits, sizeof digits, "%02d", n);
        return archinym + "." + code + digits;
    }
    return std::to_string(n) + "." + code;
}

// Throws at the first broken rule. writemaplumps does not call this but relies on these limits for
// its fixed offsets, so a map built by other means has to pass here before it is written.
void checkmapsource(const MapSource& m, const std::string& where)
{
    if (m.number < 0 || m.number > 32767) fail(where, "map number " + std::to_string(m.number) + " out of range");
    if (m.width <= 0 || m.height <= 0 || static_cast<long>(m.width) * m.height > 32000)
        fail(where, "map size " + std::to_string(m.width) + "x" + std::to_string(m.height) +
                        " (width and height above 0, at most 32000 cells)");
    if (m.layers.empty() || m.layers.size() > 3) fail(where, "a map has 1 to 3 tile layers");
    size_t cells = static_cast<size_t>(m.width) * m.height;
    for (const auto& l : m.layers)
        if (l.size() != cells) fail(where, "a tile layer does not match the map size");
    if (!m.pass.empty() && m.pass.size() != cells) fail(where, "the passability does not match the map size");
    if (!m.foe.empty() && m.foe.size() != cells) fail(where, "the foe map does not match the map size");
    // Each NPC field gets a block of 300 words in the lump; a 301st NPC would spill into the next
    // field's block.
    if (m.npcs.size() > 300) fail(where, "more than 300 NPCs");
    for (const MapNpc& n : m.npcs) {
        if (n.def < 0 || n.def > 35) fail(where, "NPC definition " + std::to_string(n.def) + " (0 to 35)");
        if (n.facing < 0 || n.facing > 3) fail(where, "NPC facing " + std::to_string(n.facing) + " (0 to 3)");
        if (n.walk < 0 || n.walk > 3) fail(where, "NPC frame " + std::to_string(n.walk) + " (0 to 3)");
        if (n.x < 0 || n.y < 0 || n.x >= m.width || n.y >= m.height)
            fail(where, "NPC at " + std::to_string(n.x) + "," + std::to_string(n.y) + " outside the map");
    }
    for (const MapDoor& d : m.doors) {
        // The door number selects a word within a block of 100, so 100 would already land in the
        // next block.
        if (d.id < 0 || d.id > 99) fail(where, "door number " + std::to_string(d.id) + " (0 to 99)");
        if (d.x < 0 || d.y < 0 || d.x >= m.width || d.y >= m.height)
            fail(where, "door " + std::to_string(d.id) + " outside the map");
    }
    if (m.links.size() > 200) fail(where, "more than 200 door links");
    // The name's record is 80 bytes: a length word and one word per character, 2 + 2 * 39 = 80. A
    // longer name would run into the next map's record.
    if (m.name.size() > 39) fail(where, "map name longer than 39 characters");
}

void writemaplumps(const MapSource& m, const std::string& archinym, LumpSet& out)
{
    const size_t cells = static_cast<size_t>(m.width) * m.height;
    std::vector<const std::vector<uint8_t>*> layers;
    for (const auto& l : m.layers) layers.push_back(&l);
    // One layer is written as one; two are padded to three, since the player
    // knows only one or three.
    std::vector<uint8_t> blank(cells, 0);
    if (layers.size() == 2) layers.push_back(&blank);
    out.add(kitnumberedlump(archinym, m.number, "t"), gridlump(m.width, m.height, layers));
    out.add(kitnumberedlump(archinym, m.number, "p"), gridlump(m.width, m.height, {&m.pass}));
    out.add(kitnumberedlump(archinym, m.number, "e"), gridlump(m.width, m.height, {&m.foe}));

    // Five blocks of 300 words, one per field. A hidden NPC 0 at tile 5,7 with definition 2 puts 5
    // in word 0, 8 in word 300 and -3 in word 600. Storing def + 1 keeps definition 0 apart from
    // an unused slot and leaves room for the sign.
    std::vector<int32_t> placements(1500, 0);
    for (size_t i = 0; i < m.npcs.size(); ++i) {
        const MapNpc& n = m.npcs[i];
        placements[i] = n.x;
        placements[300 + i] = n.y + 1;
        placements[600 + i] = n.hidden ? -(n.def + 1) : n.def + 1;
        placements[900 + i] = n.facing;
        placements[1200 + i] = n.walk;
    }
    out.add(kitnumberedlump(archinym, m.number, "l"), wordlump(placements));

    // The 36 definitions of 15 words follow each other, 540 words in all, used or not.
    std::vector<int32_t> defs;
    for (const auto& d : m.npcdefs) defs.insert(defs.end(), d.begin(), d.end());
    out.add(kitnumberedlump(archinym, m.number, "n"), wordlump(defs));

    // Laid out by field like the NPCs, but in blocks of 200: the dest of link 3 is word 203.
    std::vector<int32_t> links(1000, 0);
    for (size_t k = 0; k < m.links.size(); ++k) {
        const MapLink& l = m.links[k];
        links[k] = l.source;
        links[200 + k] = l.dest;
        links[400 + k] = l.destmap;
        links[600 + k] = l.tag1;
        links[800 + k] = l.tag2;
    }
    out.add(kitnumberedlump(archinym, m.number, "d"), wordlump(links));

    // Finds or creates a shared lump and makes it reach this map's record. It never shrinks the
    // lump, so records of higher map numbers survive, and skipped lower ones are zero. Map 3 with
    // 40-byte records needs 160 bytes. Each returned reference is used up before the next call.
    auto record = [&](const std::string& ext, size_t bytes) -> Bytes& {
        std::string name = archinym + "." + ext;
        auto it = out.lumps.find(name);
        if (it == out.lumps.end()) it = out.lumps.emplace(name, Bytes{}).first;
        size_t need = (static_cast<size_t>(m.number) + 1) * bytes;
        if (it->second.size() < need) it->second.resize(need, 0);
        return it->second;
    };
    Bytes& hdr = record("map", 40);
    for (int i = 0; i < 20; ++i) setword(hdr, static_cast<size_t>(m.number) * 40 + 2 * i, m.header[i]);
    Bytes& dox = record("dox", 600);
    // Three blocks of 100 words per map. Door 5 of map 2 has base 1200, so x goes to byte 1210, y
    // + 1 to 1410 and the 1 to 1610.
    for (const MapDoor& d : m.doors) {
        size_t base = static_cast<size_t>(m.number) * 600;
        setword(dox, base + 2 * d.id, d.x);
        setword(dox, base + 200 + 2 * d.id, d.y + 1);
        setword(dox, base + 400 + 2 * d.id, 1);
    }
    Bytes& mn = record("mn", 80);
    size_t base = static_cast<size_t>(m.number) * 80;
    setword(mn, base, static_cast<int>(m.name.size()));
    // One word per character; the cast to uint8_t keeps the high byte zero for characters above
    // 127.
    for (size_t i = 0; i < m.name.size(); ++i) setword(mn, base + 2 + 2 * i, static_cast<uint8_t>(m.name[i]));
}
