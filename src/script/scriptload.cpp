// Loading compiled scripts into the bounded code cache, eviction, starting
// instances, trigger tables and display names.
#include "script/scriptcore.h"

#include "gfx/text.h"
#include "state/gamestate.h"
#include "state/session.h"
#include "util/debuglog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

// Turns script files into entries of a fixed cache and starts instances that run from them. A
// start resolves the trigger id, finds or loads the code, reserves local heap cells and only then
// suspends the caller and moves topscript. Loading checks the header and the node tree before it
// touches the cache, and evicts low-scoring scripts when words or slots run short. An id of 0
// marks a free slot, so 0 is never looked up as a script. Whatever enters or leaves the cache
// bumps cachegeneration, which outdates the answers remembered by callsok.
std::array<CachedScript, cacheslots> scriptcache;
// Occupied slots and the sum of their wordcounts; loading and eviction must adjust both together.
int cachedcount = 0, cachedwords = 0;
int32_t usageclock = 0;

namespace {
std::string scriptfile(int id, const char* ext)
{
    return session.workingdir + "/" + std::to_string(id) + ext;
}

// The whole of the file at path; false when there is none to read (a
// directory counts as none). One open, the reads and the close.
bool readscriptfile(const std::string& path, std::vector<uint8_t>& out)
{
    // An empty file still counts as read and leaves out empty; the loader's size check turns it
    // away.
    out.clear();
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::array<uint8_t, 4096> buf;
    for (size_t n; (n = std::fread(buf.data(), 1, buf.size(), f)) > 0;) out.insert(out.end(), buf.data(), buf.data() + n);
    // On systems where a directory can be opened, reading it fails, and this check makes it count
    // as no file.
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

// Sign-extends, so bytes FF FF give -1. Neither reader checks bounds: the caller must know that
// the bytes exist.
int32_t le16(const std::vector<uint8_t>& b, size_t at)
{
    return static_cast<int16_t>(b[at] | (b[at + 1] << 8));
}

int32_t le32(const std::vector<uint8_t>& b, size_t at)
{
    // The top byte is widened to unsigned before the shift, since a set high bit would not fit a
    // signed int.
    uint32_t v = b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
    return static_cast<int32_t>(v);
}

// One 40-byte record of plotscr.lst or a trigger table: word 0 and the name
// (length in word 1, clamped to 0..36, characters from byte 4).
struct NameRecord {
    int32_t id = 0;
    std::string name;
};

bool readnamerecord(std::FILE* f, long r, NameRecord& out)
{
    // Cleared first, so after a failed read the caller sees id 0 and an empty name.
    out = NameRecord{};
    uint8_t b[40] = {};
    if (std::fseek(f, r * 40, SEEK_SET) != 0 || std::fread(b, 1, 40, f) != 40) return false;
    out.id = static_cast<int16_t>(b[0] | (b[1] << 8));
    int len = std::clamp(static_cast<int>(static_cast<int16_t>(b[2] | (b[3] << 8))), 0, 36);
    out.name.assign(reinterpret_cast<const char*>(b + 4), static_cast<size_t>(len));
    return true;
}

bool readtriggerrecord(int kind, int id, NameRecord& out)
{
    std::string path = session.workingdir + "/lookup" + std::to_string(kind) + ".bin";
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    // Trigger ids count from 16384: id 16386 is record 2, at byte 80.
    bool ok = readnamerecord(f, static_cast<long>(id) - 16384, out);
    std::fclose(f);
    return ok;
}
}

std::string checkscriptcode(const std::vector<int32_t>& code)
{
    const int64_t n = static_cast<int64_t>(code.size());
    if (n < 3) return "has no root node";
    // Depth-first walk with an explicit stack; colour 1 = on the current path,
    // 2 = finished. Meeting a node on the path again is a cycle.
    std::vector<uint8_t> colour(code.size(), 0);
    struct Frame { int32_t node; int32_t next; };
    std::vector<Frame> path;
    // Checks a node before it joins the path, returning the complaint or an empty string. Every
    // node needs three words inside the code, even a number. With arguments the last one must fit
    // too: a node at 0 with argc 2 uses words 0..4. The sums are 64-bit so that a huge argc cannot
    // wrap past the test.
    auto enter = [&](int32_t p) -> std::string {
        if (p < 0 || static_cast<int64_t>(p) + 2 >= n) return "has a node outside its code at " + std::to_string(p);
        int32_t kind = code[static_cast<size_t>(p)], argc = code[static_cast<size_t>(p) + 2];
        bool inner = kind == nodekind::flow || kind == nodekind::math || kind == nodekind::command || kind == nodekind::call;
        if (inner) {
            if (argc < 0 || static_cast<int64_t>(p) + 2 + argc >= n)
                return "has a node whose arguments lie outside its code at " + std::to_string(p);
            if ((kind == nodekind::math || kind == nodekind::command) && argc > maxcommandargs)
                return "has a node with too many arguments at " + std::to_string(p);
        }
        colour[static_cast<size_t>(p)] = 1;
        path.push_back({p, 0});
        return {};
    };
    if (auto e = enter(0); !e.empty()) return e;
    while (!path.empty()) {
        Frame& f = path.back();
        int32_t p = f.node;
        int32_t kind = code[static_cast<size_t>(p)];
        bool inner = kind == nodekind::flow || kind == nodekind::math || kind == nodekind::command || kind == nodekind::call;
        int32_t argc = inner ? code[static_cast<size_t>(p) + 2] : 0;
        if (f.next >= argc) {
            colour[static_cast<size_t>(p)] = 2;
            path.pop_back();
            continue;
        }
        int32_t child = code[static_cast<size_t>(p) + 3 + static_cast<size_t>(f.next)];
        // Advanced before enter is called, because enter may grow path and leave f dangling.
        ++f.next;
        // A child outside the code has no colour to look up; enter below reports it.
        if (child >= 0 && child < n) {
            if (colour[static_cast<size_t>(child)] == 1) return "has a cycle in its tree at " + std::to_string(child);
            // A subtree shared by several parents is allowed and is not walked again.
            if (colour[static_cast<size_t>(child)] == 2) continue;
        }
        if (auto e = enter(child); !e.empty()) return e;
    }
    return {};
}

namespace {
// Where each id was last found or loaded: a call through a hint that still
// holds its id skips the scan. Ids are unique in the cache, so the hinted
// slot is the one the scan would find.
std::array<int16_t, 1024> slothint = [] {
    std::array<int16_t, 1024> h{};
    h.fill(-1);
    return h;
}();
// Ids 1024 apart share an entry, such as 5 and 1029, so a hint counts only after the slot's id has
// been compared.
int16_t& hintof(int id) { return slothint[static_cast<size_t>(id) & 1023]; }
}

// Starts at 1 because a new entry's okgen is 0, which forces callsok to work out its first answer.
uint32_t cachegeneration = 1;

int findcachedscript(int id)
{
    // Free slots hold id 0 and would otherwise match.
    if (id == 0) return -1;
    int h = hintof(id);
    if (h >= 0 && h < cacheslots && scriptcache[static_cast<size_t>(h)].id == id) return h;
    for (int i = 0; i < cacheslots; ++i)
        if (scriptcache[static_cast<size_t>(i)].id == id) return i;
    return -1;
}

// Walks the callees with a work list. Marking each slot as seen ends the walk for scripts that
// call each other, and the answer is kept in c until the cache next changes.
bool callsok(const CachedScript& c)
{
    if (c.okgen == cachegeneration) return c.okvalue;
    // Everything reachable must be cached and callable; a cycle is fine.
    std::array<bool, cacheslots> seen{};
    std::vector<const CachedScript*> todo{&c};
    bool ok = true;
    while (ok && !todo.empty()) {
        const CachedScript* s = todo.back();
        todo.pop_back();
        for (int32_t id : s->callees) {
            if (id == 0) continue;   // starts nothing, quietly
            int slot = findcachedscript(id);
            if (slot < 0 || !scriptcache[static_cast<size_t>(slot)].callable) { ok = false; break; }
            if (!seen[static_cast<size_t>(slot)]) {
                seen[static_cast<size_t>(slot)] = true;
                todo.push_back(&scriptcache[static_cast<size_t>(slot)]);
            }
        }
    }
    c.okgen = cachegeneration;
    c.okvalue = ok;
    return ok;
}

// Returns the slot of the script, loading it if need be, or -1 after reporting an error. Loading
// may evict other scripts, even running ones, so a reference to a cache entry taken before the
// call may afterwards show an empty or different script.
int loadscriptcode(int id)
{
    if (id != 0) {
        int h = hintof(id);
        if (h >= 0 && h < cacheslots && scriptcache[static_cast<size_t>(h)].id == id) return h;
    }
    for (int i = 0; i < cacheslots; ++i)
        if (scriptcache[static_cast<size_t>(i)].id == id && id != 0) {
            hintof(id) = static_cast<int16_t>(i);
            return i;
        }

    std::vector<uint8_t> bytes;
    if (!readscriptfile(scriptfile(id, ".qdz"), bytes) && !readscriptfile(scriptfile(id, ".qdx"), bytes)) {
        reportscripterror("script id " + std::to_string(id) + " does not exist");
        return -1;
    }
    const int64_t size = static_cast<int64_t>(bytes.size());
    if (size < 4) {
        reportscripterror("script " + std::to_string(id) + " has a corrupt header");
        return -1;
    }
    // The first word is the header's length, which decides the fields that are present; a missing
    // version reads as 0 and a missing string offset as 0.
    int32_t hlen = le16(bytes, 0);
    int32_t locals = std::max(le16(bytes, 2), 0);
    int32_t args = (hlen >= 6 && size >= 6) ? le16(bytes, 4) : 999;
    int32_t version = (hlen >= 8 && size >= 8) ? le16(bytes, 6) : 0;
    int64_t strofs = 0;
    if (hlen == 10 && size >= 10) strofs = le16(bytes, 8);
    else if (hlen >= 12 && size >= 12) strofs = le32(bytes, 8);
    if (version > 2) {
        reportscripterror("script" + numtext(id) + " is in an unsupported format");
        return -1;
    }
    // A header that claims more than the file holds, or less than its two
    // fixed fields, cannot describe any code.
    if (hlen < 4 || hlen > size) {
        reportscripterror("script " + std::to_string(id) + " has a corrupt header");
        return -1;
    }
    // Version 0 stores code in 16-bit words, which le16 sign-extends; the others use 32-bit words.
    const int w = version == 0 ? 2 : 4;
    // A 112-byte file with a 12-byte header and 4-byte words gives 25 words.
    int64_t words = (size - hlen) / w;
    if (words > cachelimit) {
        reportscripterror("Script " + std::to_string(id) + " exceeds maximum size");
        return -1;
    }
    // Turns the byte offset in the file into a word index in the code: offset 52 after a 12-byte
    // header is word 10. Offset 0 means no table, and an index equal to words, just past the end,
    // is accepted.
    int32_t strindex = strofs == 0 ? 0 : static_cast<int32_t>((strofs - hlen) / w);
    if (strindex < 0 || strindex > words) {
        reportscripterror("script " + std::to_string(id) + " has a corrupt header");
        return -1;
    }
    std::vector<int32_t> code(static_cast<size_t>(words));
    for (int64_t k = 0; k < words; ++k)
        code[static_cast<size_t>(k)] = w == 2 ? le16(bytes, static_cast<size_t>(hlen + 2 * k))
                                              : le32(bytes, static_cast<size_t>(hlen + 4 * k));
    // Done before any eviction, so a corrupt file costs no cached script its place.
    if (std::string why = checkscriptcode(code); !why.empty()) {
        reportscripterror("script " + std::to_string(id) + " is corrupt: it " + why);
        return -1;
    }

    // Words is at most cachelimit here, so the target is never negative and emptying the cache
    // always makes room.
    if (cachedwords + words > cachelimit || cachedcount >= cacheslots)
        evictscripts(static_cast<int>(cachelimit - words));

    int slot = -1;
    for (int i = 0; i < cacheslots; ++i)
        if (scriptcache[static_cast<size_t>(i)].id == 0) { slot = i; break; }
    if (slot < 0) {
        reportscripterror("Could not allocate memory to load script");
        return -1;
    }
    CachedScript& e = scriptcache[static_cast<size_t>(slot)];
    e = CachedScript{};
    e.id = id;
    e.code = std::move(code);
    e.wordcount = static_cast<int32_t>(words);
    e.localcount = locals;
    e.argcount = args;
    e.stringtable = strindex;
    // Needs the code in place, and comes before the generation changes so that the new entry is
    // complete when callsok next looks at it.
    markpurenodes(e);
    ++cachegeneration;
    hintof(id) = static_cast<int16_t>(slot);
    ++cachedcount;
    cachedwords += static_cast<int>(words);
    return slot;
}

// Evicts in rising order of score until at most target words remain. The size is tested after each
// eviction, so at least one script goes if there is one; that frees a slot when the cache is out
// of slots but not of words.
void evictscripts(int target)
{
    struct Scored { int64_t score; int slot; };
    std::vector<Scored> order;
    for (int i = 0; i < cacheslots; ++i) {
        const CachedScript& e = scriptcache[static_cast<size_t>(i)];
        if (e.id == 0) continue;
        // Recent and frequent use raise the score and size lowers it: 10 starts, last use at 50
        // and 1024 words give 10 + 50 - 4 = 56. Starts count up to 200.
        order.push_back({static_cast<int64_t>(std::min(e.timesstarted, 200)) + e.lastused - e.wordcount / 256, i});
    }
    std::stable_sort(order.begin(), order.end(), [](const Scored& a, const Scored& b) { return a.score < b.score; });
    // A large target is lowered to leave spare room, so that the next load need not evict again at
    // once: 65536 becomes 65536 * 0.75 = 49152.
    if (target > 32768)
        target = static_cast<int>(std::nearbyint(target * (1.0 - (target - 32768) * 0.5 / 65536)));
    for (const Scored& s : order) {
        CachedScript& e = scriptcache[static_cast<size_t>(s.slot)];
        // Instances of an evicted script stay on the stack with slot -1, so code that uses an
        // instance's slot must test it first.
        if (e.running != 0)
            for (int i = 0; i <= topscript && i <= maxinstances; ++i)
                if (scriptinsts[static_cast<size_t>(i)].slot == s.slot) scriptinsts[static_cast<size_t>(i)].slot = -1;
        cachedwords -= e.wordcount;
        --cachedcount;
        e = CachedScript{};
        ++cachegeneration;
        if (cachedwords <= target) break;
    }
}

// Ids below 16384 are script ids already. An unreadable record gives the id back unchanged, while
// a record with id 0 is reported and gives 0, which startscript takes as nothing to start.
int resolvetrigger(int id, int triggerkind)
{
    if (id < 16384) return id;
    NameRecord r;
    if (!readtriggerrecord(triggerkind, id, r)) return id;
    if (r.id == 0) {
        reportscripterror("Script " + r.name + " is not imported");
        return 0;
    }
    return r.id;
}

namespace {
// Remembers up to 25 names, sparing the watch display a file search for every row it draws.
struct NameCache {
    std::string gamepath;
    std::array<int32_t, 25> ids{};
    std::array<std::string, 25> names;
    int count = 0;
} namecache;
}

std::string scriptdisplayname(int id, int triggerkind)
{
    // Names belong to one game, so a different game path empties the memory.
    if (namecache.gamepath != session.gamepath) {
        namecache = NameCache{};
        namecache.gamepath = session.gamepath;
    }
    for (int i = 0; i < namecache.count; ++i)
        if (namecache.ids[static_cast<size_t>(i)] == id) return namecache.names[static_cast<size_t>(i)];
    std::string name;
    if (id >= 16384 && triggerkind > 0) {
        NameRecord r;
        readtriggerrecord(triggerkind, id, r);
        // Brackets mark a trigger whose record has no script id or could not be read.
        name = r.id == 0 ? "[" + r.name + "]" : r.name;
    } else if (id != 0) {
        name = "[id " + std::to_string(id) + "]";
        std::string path = session.workingdir + "/plotscr.lst";
        if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
            NameRecord r;
            // Reads records until one matches or the file ends; without a match the "[id n]" text
            // stays.
            for (long k = 0; readnamerecord(f, k, r); ++k)
                if (r.id == id) { name = r.name; break; }
            std::fclose(f);
        }
    } else {
        name = "[none]";
    }
    // When full, the count restarts at 0, which forgets all 25 names at once since the lookup
    // stops at count.
    if (namecache.count == 25) namecache.count = 0;
    namecache.ids[static_cast<size_t>(namecache.count)] = id;
    namecache.names[static_cast<size_t>(namecache.count)] = name;
    ++namecache.count;
    return name;
}

int startscript(int id, int n, bool suspendcaller, const std::string& label, int triggerkind)
{
    if (triggerkind != 0) id = resolvetrigger(id, triggerkind);
    if (id == 0) return 2;
    if (n >= maxinstances || n < 0) {
        reportscripterror("interpreter overloaded");
        reportscripterror("failed to load " + label + " script " + std::to_string(id));
        return 0;
    }
    // The script on top is not started over itself unless the retrigger option is set; this counts
    // as nothing to start, not as a failure.
    if (n > 0 && suspendcaller && scriptinsts[static_cast<size_t>(n - 1)].id == id &&
        !genbit(genword::options, optionbit::retrigger))
        return 2;
    int slot = loadscriptcode(id);
    if (slot < 0) {
        reportscripterror("Failed to load " + label + " script " + std::to_string(id));
        return 0;
    }
    CachedScript& e = scriptcache[static_cast<size_t>(slot)];
    ScriptInstance& s = scriptinsts[static_cast<size_t>(n)];
    // Set when the instance below was started, and saved here because the reset of s further down
    // would clear it.
    int32_t base = s.heapbase;
    int64_t nextbase = static_cast<int64_t>(base) + e.localcount;
    // The end of the locals may reach 2048: from base 2040, 8 locals fit and 9 do not.
    if (nextbase > heapcells - 1) {
        reportscripterror("Script heap overflow");
        reportscripterror("failed to load " + label + " script " + std::to_string(id));
        return 0;
    }
    ++e.timesstarted;
    e.lastused = ++usageclock;
    s = ScriptInstance{};
    s.slot = slot;
    s.heapbase = base;
    s.state = scriptstate::read;
    s.id = id;
    // Reserves the locals by moving the base of the next instance past them.
    scriptinsts[static_cast<size_t>(n) + 1].heapbase = static_cast<int32_t>(nextbase);
    // The cells may still hold values of a script that ended, so locals start at 0.
    for (int32_t i = 0; i < e.localcount; ++i) writeheap(static_cast<int64_t>(base) + i, 0);
    // Done after the last point of failure, so a failed start leaves the caller unsuspended.
    // Negating keeps the old state readable for later.
    if (n > 0 && suspendcaller) {
        ScriptInstance& below = scriptinsts[static_cast<size_t>(n - 1)];
        below.state = wrapneg(below.state);
    }
    ++e.running;
    topscript = n;
    return 1;
}

bool startscript(int id, const char* trigger, std::initializer_list<int> args)
{
    // Fields that hold 0 or a negative number for no script can be passed in unchecked.
    if (id <= 0) return false;
    std::string label = trigger ? trigger : "";
    int kind = label == "timer" ? 0 : 1;
    // Anything but 1 means no new instance is on top, and storing the arguments would then
    // overwrite locals of the script already there.
    if (startscript(id, topscript + 1, true, label, kind) != 1) return false;
    int i = 0;
    for (int a : args) storeargument(i++, a);
    return true;
}

void storeargument(int i, int32_t value)
{
    if (topscript < 0 || i < 0) return;
    const ScriptInstance& s = scriptinsts[static_cast<size_t>(topscript)];
    // The argument count lives in the cache entry, which an evicted script no longer has.
    if (s.slot < 0) return;
    if (i < scriptcache[static_cast<size_t>(s.slot)].argcount) writeheap(static_cast<int64_t>(s.heapbase) + i, value);
}

void resetscriptcache()
{
    // A target of 0 evicts every script, because checkscriptcode lets none in with fewer than
    // three words.
    evictscripts(0);
    cachedcount = 0;
    cachedwords = 0;
}

// The scripts stop first, since eviction alone would leave their instances on the stack without
// code.
void clearscriptengine()
{
    stopallscripts();
    resetscriptcache();
}
