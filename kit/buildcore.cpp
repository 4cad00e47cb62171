// The general build steps, all read from game.json: the archinym and
// browse.txt, general data, binsize.bin, generic record files, and raw lumps
// copied from files.
#include "build.h"
#include "buildsteps.h"
#include "gamefixture.h"
#include "recordwriter.h"

#include <map>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Maps the names allowed under "general" to their word index in the general data. Words without a
// name here can still be set by number through "words".
const std::map<std::string, int> generalwords = {
    {"titlebackdrop", 1}, {"titlemusic", 2},     {"maxtextbox", 39},    {"newgamescript", 41},
    {"gameoverscript", 42}, {"suspend", 44},     {"cameramode", 45},    {"loadgamescript", 57},
    {"masterpalette", 78}, {"version", 95},      {"startgold", 96},     {"options", 101},
    {"startx", 102},      {"starty", 103},       {"startmap", 104},     {"sfxaccept", 173},
    {"sfxcancel", 174},   {"sfxcursor", 175},    {"sfxtext", 176},
};
// Bit numbers within the "options" word, index 101.
const std::map<std::string, int> optionbits = {
    {"pausespell", 0}, {"caterpillar", 1}, {"nohpheal", 2},     {"nomprefill", 3},
    {"innskipdead", 4}, {"teammenu", 5},   {"noreadymeter", 6}, {"nohpmeter", 7},
    {"nodebugkeys", 8}, {"altlevelup", 9}, {"retrigger", 10},   {"skiptitle", 11},
    {"skipload", 12},  {"pauseanymenu", 13}, {"nobattlepointer", 14},
};
// Bit numbers within the "suspend" word, index 44.
const std::map<std::string, int> suspendbits = {
    {"npcs", 0}, {"player", 1}, {"npcwalls", 2}, {"herowalls", 3}, {"npcwallsonly", 4},
    {"trail", 5}, {"randomenemies", 6}, {"boxadvance", 7}, {"overlay", 8}, {"mapmusic", 9},
};

// Takes a JSON pointer, so an error reads like "game.json: /general/startx: expected an integer".
[[noreturn]] void fail(const std::string& jsonpath, const std::string& what)
{
    throw BuildError(manifestpath(jsonpath) + ": " + what);
}

// A 16-bit word: signed, or unsigned up to 65535 (stored as its low 16 bits).
int32_t wordvalue(const json& v, const std::string& path, int64_t lo = -32768, int64_t hi = 65535)
{
    // Fractions and strings are refused rather than converted. With the default range, -1 and
    // 65535 both pass and have the same low 16 bits.
    if (!v.is_number_integer()) fail(path, "expected an integer");
    const int64_t n = v.get<int64_t>();
    if (n < lo || n > hi) fail(path, "value " + std::to_string(n) + " is outside " + std::to_string(lo) + ".." + std::to_string(hi));
    return static_cast<int32_t>(n);
}

// A bit word given as a number or as a list of bit names.
int32_t bitsvalue(const json& v, const std::string& path, const std::map<std::string, int>& names)
{
    // Anything but a list is treated as the finished word, so a number can also set bits that have
    // no name.
    if (!v.is_array()) return wordvalue(v, path);
    int32_t bits = 0;
    for (size_t k = 0; k < v.size(); ++k) {
        const std::string p = path + "/" + std::to_string(k);
        if (!v[k].is_string()) fail(p, "expected a bit name");
        auto it = names.find(v[k].get<std::string>());
        if (it == names.end()) fail(p, "unknown bit \"" + v[k].get<std::string>() + "\"");
        // ["pausespell", "nohpheal"] gives 1 + 4 = 5. A name listed twice changes nothing, and an
        // empty list gives 0.
        bits |= 1 << it->second;
    }
    return bits;
}

// A missing key gives an empty string, so callers cannot tell it from an empty value.
std::string textvalue(const json& m, const char* key, size_t maxlen)
{
    if (!m.contains(key)) return {};
    const std::string path = std::string("/") + key;
    if (!m[key].is_string()) fail(path, "expected a string");
    std::string s = m[key].get<std::string>();
    if (s.size() > maxlen) fail(path, "longer than " + std::to_string(maxlen) + " characters");
    return s;
}

void buildidentity(BuildContext& ctx)
{
    const std::string line = ctx.archinym + "\r\n";
    ctx.out.add("archinym.lmp", Bytes(line.begin(), line.end()));
    const std::string title = textvalue(ctx.manifest, "title", 38);
    const std::string about = textvalue(ctx.manifest, "about", 38);
    if (title.empty()) ctx.warn("game.json has no \"title\"; the player shows the file name");
    // One of the two texts is enough for browse.txt; with neither, the lump is not made.
    if (!title.empty() || !about.empty()) ctx.out.add("browse.txt", browselump(title, about));
}

void buildgeneral(BuildContext& ctx)
{
    // Starts from a full set of defaults, so the manifest needs to name only the words it changes.
    std::vector<int32_t> words = defaultgeneraldata();
    if (ctx.manifest.contains("general")) {
        const json& g = ctx.manifest["general"];
        if (!g.is_object()) fail("/general", "expected an object");
        // The JSON library walks the keys in sorted order, and "words" sorts after every name in
        // generalwords. A raw number therefore wins when both set the same word: "startgold": 50
        // with "words": {"96": 70} leaves 70.
        for (const auto& [key, value] : g.items()) {
            const std::string path = "/general/" + key;
            if (key == "words") {
                if (!value.is_object()) fail(path, "expected an object of word numbers");
                for (const auto& [num, w] : value.items()) {
                    size_t used = 0;
                    int index = -1;
                    try {
                        index = std::stoi(num, &used);
                    } catch (const std::exception&) {
                    }
                    // used catches trailing text: "12x" parses as 12 but uses only 2 of its 3
                    // characters. When stoi throws, index is still -1 and fails here too.
                    if (used != num.size() || index < 0 || index >= static_cast<int>(words.size()))
                        fail(path + "/" + num, "word numbers run from 0 to " + std::to_string(words.size() - 1));
                    words[static_cast<size_t>(index)] = wordvalue(w, path + "/" + num);
                }
                continue;
            }
            auto it = generalwords.find(key);
            if (it == generalwords.end()) fail(path, "unknown general-data word (use \"words\" for raw numbers)");
            int32_t v = 0;
            // Only these two words accept a list of bit names.
            if (key == "options") v = bitsvalue(value, path, optionbits);
            else if (key == "suspend") v = bitsvalue(value, path, suspendbits);
            else v = wordvalue(value, path);
            words[static_cast<size_t>(it->second)] = v;
        }
    }
    ctx.out.add(ctx.lump("gen"), generaldatalump(words));
}

void buildbinsize(BuildContext& ctx)
{
    std::vector<int> sizes(currentbinsizes.begin(), currentbinsizes.end());
    if (ctx.manifest.contains("binsize")) {
        const json& b = ctx.manifest["binsize"];
        if (!b.is_array() || b.size() > 4) fail("/binsize", "expected an array of up to 4 record sizes");
        // A given list replaces the current sizes as a whole: two entries make a list of two, and
        // the rest are not filled in from the defaults.
        sizes.resize(b.size());
        for (size_t k = 0; k < b.size(); ++k) sizes[k] = wordvalue(b[k], "/binsize/" + std::to_string(k), 0, 65535);
    }
    ctx.out.add("binsize.bin", binsizelump(sizes));
}

// "records": {"dt1": {"words": 160, "records": [[1, 2], {"40": 7}]}} or with
// "bytes": 400 for byte records. A key with a dot is a whole lump name,
// otherwise the archinym's extension.
void buildrecords(BuildContext& ctx)
{
    if (!ctx.manifest.contains("records")) return;
    const json& all = ctx.manifest["records"];
    if (!all.is_object()) fail("/records", "expected an object");
    for (const auto& [key, recordset] : all.items()) {
        const std::string path = "/records/" + key;
        if (!recordset.is_object()) fail(path, "expected an object with \"words\" or \"bytes\" and \"records\"");
        const bool bytes = recordset.contains("bytes");
        // The two flags are equal when both keys are present or both are missing, so one test
        // refuses both cases.
        if (bytes == recordset.contains("words")) fail(path, "give exactly one of \"words\" and \"bytes\"");
        const std::string sizekey = bytes ? "bytes" : "words";
        const int size = wordvalue(recordset[sizekey], path + "/" + sizekey, 1, 32767);
        if (!recordset.contains("records") || !recordset["records"].is_array()) fail(path + "/records", "expected an array");
        const json& recs = recordset["records"];
        // The whole file starts as zeros, so fields that a record leaves out stay 0. Two records
        // of 160 words take 2 * 160 * 2 = 640 bytes.
        Bytes file(recs.size() * static_cast<size_t>(size) * (bytes ? 1 : 2), 0);
        for (size_t r = 0; r < recs.size(); ++r) {
            const std::string rp = path + "/records/" + std::to_string(r);
            // Stores one field of record r. The bound is the record's size, not the file's, so a
            // field number that is too large cannot spill into the next record. Field 40 of record
            // 1 with 160 words is word 200, at byte 400.
            auto put = [&](size_t index, const json& v, const std::string& vp) {
                if (index >= static_cast<size_t>(size)) fail(vp, "past the end of a " + std::to_string(size) + "-" + sizekey + " record");
                const size_t at = r * static_cast<size_t>(size) + index;
                if (bytes) file[at] = static_cast<uint8_t>(wordvalue(v, vp, 0, 255));
                else putword(file, at * 2, wordvalue(v, vp));
            };
            if (recs[r].is_array()) {
                for (size_t k = 0; k < recs[r].size(); ++k) put(k, recs[r][k], rp + "/" + std::to_string(k));
            } else if (recs[r].is_object()) {
                // The object form sets single fields by number, while the array form above fills
                // them from field 0 onwards.
                for (const auto& [num, v] : recs[r].items()) {
                    size_t used = 0;
                    long index = -1;
                    try {
                        index = std::stol(num, &used);
                    } catch (const std::exception&) {
                    }
                    // As with the general words, this refuses keys that are not numbers and
                    // numbers with trailing text. The upper bound is left to put.
                    if (used != num.size() || index < 0) fail(rp + "/" + num, "expected a field number");
                    put(static_cast<size_t>(index), v, rp + "/" + num);
                }
            } else {
                fail(rp, "expected an array or an object of field numbers");
            }
        }
        // "dt1" gets its name from ctx.lump, while "my.bin" is used as it stands.
        const std::string name = key.find('.') != std::string::npos ? key : ctx.lump(key);
        ctx.out.add(name, std::move(file));
    }
}

// "lumps": {"name.ext": "relative/path"}: files copied as they are. They come
// last, so they may replace a lump another step made.
void buildrawlumps(BuildContext& ctx)
{
    if (!ctx.manifest.contains("lumps")) return;
    const json& all = ctx.manifest["lumps"];
    if (!all.is_object()) fail("/lumps", "expected an object of lump names and file paths");
    // Both paths are resolved before they are compared, so that ".." parts and existing symbolic
    // links count by where they lead.
    const fs::path root = fs::weakly_canonical(ctx.srcdir);
    for (const auto& [name, rel] : all.items()) {
        const std::string path = "/lumps/" + name;
        if (!rel.is_string()) fail(path, "expected a file path");
        const fs::path relpath = rel.get<std::string>();
        const fs::path file = fs::weakly_canonical(root / relpath);
        // The comparison goes by path component, and r reaches the end of root only if file begins
        // with all of it. For the root /g/game, /g/game2/x fails at "game2", though a comparison
        // of plain text would accept it.
        const auto [r, f] = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
        // An absolute path is refused even when it points into the source directory.
        if (relpath.is_absolute() || r != root.end())
            fail(path, "\"" + relpath.string() + "\" lies outside the game's source directory");
        Bytes data;
        try {
            data = readfilebytes(file);
        } catch (const std::exception&) {
            fail(path, "cannot read " + file.string());
        }
        // This has to be asked before add, since afterwards the name is present in any case.
        if (ctx.out.has(name)) ctx.warn("lump " + name + " from " + relpath.string() + " replaces the one built from the source");
        ctx.out.add(name, std::move(data));
    }
}

BuildStep r1(0, "identity", buildidentity);
BuildStep r2(10, "general", buildgeneral);
BuildStep r3(11, "binsize", buildbinsize);
BuildStep r4(500, "records", buildrecords);
// The numbers set the order of the steps. Raw lumps need the highest one here, because the
// replacement warning depends on the other lumps being in place already.
BuildStep r5(900, "lumps", buildrawlumps);

} // namespace
