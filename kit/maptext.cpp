// The plain text map form (see kit/README.md, "Maps as text"): keyword lines,
// a character legend, and grids of one character per cell.
#include "mapsource.h"

#include "buildsteps.h"

#include <map>
#include <sstream>

namespace {

// Line numbers are 0-based indexes into `lines`; fail adds 1, so messages count from 1. It carries
// `where` so that a helper needs only the line index to report a position.
struct TextReader {
    std::vector<std::string> lines;
    size_t at = 0;
    std::string where;

    [[noreturn]] void fail(const std::string& what, size_t line) const
    {
        throw BuildError(where + ":" + std::to_string(line + 1) + ": " + what);
    }
};

// Splits on runs of white space, so a blank line gives an empty list and no word can hold a space.
// The name line therefore goes back to the raw line for its text.
std::vector<std::string> splitwords(const std::string& s)
{
    std::istringstream in(s);
    std::vector<std::string> w;
    std::string t;
    while (in >> t) w.push_back(t);
    return w;
}

// Base 0 lets stol take decimal, 0x hex and leading-zero octal, so 010 reads as 8. The range spans
// signed and unsigned 16-bit values; a word written as -1 or as 65535 ends up with the same two
// bytes in the lump.
int tonumber(const TextReader& r, const std::string& s, size_t line)
{
    try {
        size_t used = 0;
        long v = std::stol(s, &used, 0);
        // stol stops at the first character it cannot use, so comparing `used` with the length
        // rejects words like 12x. The throw lands in the catch below, which gives it and stol's
        // own exceptions one message with a line.
        if (used != s.size() || v < -32768 || v > 65535) throw std::out_of_range(s);
        return static_cast<int>(v);
    } catch (const std::exception&) {
        r.fail("not a 16-bit number: " + s, line);
    }
}

// Stores the pairs from word `from` on into `words`. lookup must return an index inside that array
// or a negative number; a repeated key keeps its last value.
void keyvalues(const TextReader& r, const std::vector<std::string>& w, size_t from, size_t line,
               int (*lookup)(const std::string&), int32_t* words, const std::string& what)
{
    for (size_t i = from; i < w.size(); ++i) {
        size_t eq = w[i].find('=');
        if (eq == std::string::npos) r.fail("expected key=value, got " + w[i], line);
        int k = lookup(w[i].substr(0, eq));
        if (k < 0) r.fail("unknown " + what + " key " + w[i].substr(0, eq), line);
        words[k] = tonumber(r, w[i].substr(eq + 1), line);
    }
}

}  // namespace

// Works in two passes: the loop over the lines gathers settings and legends and only notes where
// each grid starts, then the grids are read once the legends are complete. A legend line may thus
// follow the grid that uses it. NPC and door positions are left to checkmapsource at the end.
MapSource readtextmap(const std::string& text, const std::string& where)
{
    TextReader r;
    r.where = where;
    {
        std::istringstream in(text);
        std::string l;
        while (std::getline(in, l)) {
            // A carriage return left on the line would count as a character of a grid row, since
            // readgrid trims only spaces and tabs.
            if (!l.empty() && l.back() == '\r') l.pop_back();
            r.lines.push_back(l);
        }
    }
    MapSource m;
    // Word 19 is the one keyed "layers"; a header line can replace this default.
    m.header[19] = 3;
    std::map<char, int> tiles, passchars, foechars;
    std::map<int, int> tilepass;
    std::vector<std::pair<std::string, size_t>> grids;   // kind, first line
    bool sized = false;

    // Turns m.height rows into one byte per cell, row by row. Trailing blanks can go before the
    // width test because a blank is never a legend character.
    auto readgrid = [&](size_t first, const std::map<char, int>& legend, const char* kind) {
        std::vector<uint8_t> g;
        for (int y = 0; y < m.height; ++y) {
            size_t ln = first + y;
            if (ln >= r.lines.size()) r.fail(std::string(kind) + " has fewer rows than the map height", first);
            std::string row = r.lines[ln];
            while (!row.empty() && (row.back() == ' ' || row.back() == '\t')) row.pop_back();
            if (static_cast<int>(row.size()) != m.width)
                r.fail(std::string(kind) + " row of " + std::to_string(row.size()) + " characters, map width " +
                           std::to_string(m.width), ln);
            for (char c : row) {
                auto it = legend.find(c);
                if (it == legend.end()) r.fail(std::string("character '") + c + "' not in the legend", ln);
                g.push_back(static_cast<uint8_t>(it->second));
            }
        }
        return g;
    };

    for (size_t i = 0; i < r.lines.size(); ++i) {
        std::vector<std::string> w = splitwords(r.lines[i]);
        if (w.empty() || w[0][0] == '#') continue;
        const std::string& k = w[0];
        auto need = [&](size_t n) {
            if (w.size() < n) r.fail(k + " needs " + std::to_string(n - 1) + " values", i);
        };
        auto num = [&](size_t j) { return tonumber(r, w[j], i); };
        if (k == "map") {
            need(2);
            m.number = num(1);
        } else if (k == "name") {
            // The first word is the keyword, so the first match is the keyword itself even if the
            // map's name contains it again. Only the outer blanks are dropped.
            size_t p = r.lines[i].find("name") + 4;
            std::string n = r.lines[i].substr(p);
            size_t a = n.find_first_not_of(" \t"), b = n.find_last_not_of(" \t");
            m.name = a == std::string::npos ? "" : n.substr(a, b - a + 1);
        } else if (k == "size") {
            need(3);
            m.width = num(1);
            m.height = num(2);
            if (m.width <= 0 || m.height <= 0 || static_cast<long>(m.width) * m.height > 32000)
                r.fail("map size (width and height above 0, at most 32000 cells)", i);
            sized = true;
        } else if (k == "header") {
            keyvalues(r, w, 1, i, mapheaderword, m.header.data(), "header");
        } else if (k == "tile" || k == "pass" || k == "foe") {
            need(3);
            if (w[1].size() != 1) r.fail("a legend character is one character", i);
            int v = num(2);
            if (v < 0 || v > 255) r.fail("a cell value is 0 to 255", i);
            (k == "tile" ? tiles : k == "pass" ? passchars : foechars)[w[1][0]] = v;
            if (k == "tile" && w.size() > 3) {
                int bits = num(3);
                if (bits < 0 || bits > 255) r.fail("passability bits are 0 to 255", i);
                // Bits belong to the tile number, not to the character: two characters for tile 7
                // share them, and the last line given wins.
                tilepass[v] = bits;
            }
        } else if (k == "layer" || k == "passmap" || k == "foemap") {
            if (!sized) r.fail("size must come before the grids", i);
            grids.emplace_back(k, i + 1);
            // Keeps the rows from being parsed as keyword lines. With the keyword at index 10 and
            // height 5, the rows are 11 to 15 and the loop's own step goes on at 16.
            i += m.height;
        } else if (k == "npcdef") {
            need(2);
            int d = num(1);
            if (d < 0 || d > 35) r.fail("NPC definition 0 to 35", i);
            keyvalues(r, w, 2, i, npcdefword, m.npcdefs[d].data(), "npcdef");
        } else if (k == "npc") {
            need(4);
            MapNpc n;
            n.x = num(1);
            n.y = num(2);
            n.def = num(3);
            for (size_t j = 4; j < w.size(); ++j) {
                // In the options below, rfind with position 0 tests for a prefix, and substr skips
                // that prefix's length.
                if (w[j] == "hidden") n.hidden = true;
                else if (w[j].rfind("facing=", 0) == 0) n.facing = tonumber(r, w[j].substr(7), i);
                else if (w[j].rfind("walk=", 0) == 0) n.walk = tonumber(r, w[j].substr(5), i);
                else r.fail("unknown npc option " + w[j], i);
            }
            m.npcs.push_back(n);
        } else if (k == "door") {
            need(4);
            m.doors.push_back(MapDoor{num(1), num(2), num(3)});
        } else if (k == "link") {
            need(4);
            MapLink l{num(1), num(2), num(3), 0, 0};
            for (size_t j = 4; j < w.size(); ++j) {
                if (w[j].rfind("tag1=", 0) == 0) l.tag1 = tonumber(r, w[j].substr(5), i);
                else if (w[j].rfind("tag2=", 0) == 0) l.tag2 = tonumber(r, w[j].substr(5), i);
                else r.fail("unknown link option " + w[j], i);
            }
            m.links.push_back(l);
        } else {
            r.fail("unknown keyword " + k, i);
        }
    }
    if (!sized) r.fail("no size line", 0);
    // Layers stack in the order they appear in the text, while a second passmap or foemap replaces
    // the first.
    for (auto& [kind, first] : grids) {
        if (kind == "layer") {
            if (m.layers.size() == 3) r.fail("more than three layers", first - 1);
            m.layers.push_back(readgrid(first, tiles, "layer"));
        } else if (kind == "passmap") {
            m.pass = readgrid(first, passchars, "passmap");
        } else {
            m.foe = readgrid(first, foechars, "foemap");
        }
    }
    if (m.layers.empty()) r.fail("no layer", 0);
    if (m.pass.empty() && !tilepass.empty()) {
        // Without a passability grid each cell takes the bits of its tiles on every layer.
        m.pass.assign(m.layers[0].size(), 0);
        // Bits are combined with OR: a cell whose tiles carry 1 and 4 gets 5. Tiles without bits
        // add nothing.
        for (const auto& l : m.layers)
            for (size_t c = 0; c < l.size(); ++c) {
                auto it = tilepass.find(l[c]);
                if (it != tilepass.end()) m.pass[c] |= static_cast<uint8_t>(it->second);
            }
    }
    checkmapsource(m, where);
    return m;
}
