// vdkit compile / decompile, and the build step that compiles the game's
// scripts named in DIR/scripts.json.
#include "buildsteps.h"
#include "kitcommands.h"
#include "qscompiler.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

namespace fs = std::filesystem;

namespace {
// Binary mode keeps the bytes as they are, line ends included. False means the file could not be
// opened; an empty file still returns true with an empty string.
bool readtext(const fs::path& p, std::string& out)
{
    std::ifstream in(p, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

// A file that cannot be opened gives empty Bytes rather than an error, so callers see it the same
// way as an empty file.
Bytes readbytes(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Truncates first, so a shorter result leaves no tail of an older file. A failed open also ends as
// false, because the write leaves the stream in its failed state.
bool writebytes(const fs::path& p, const Bytes& b)
{
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    return static_cast<bool>(out);
}

// Returns 2 for wrong usage, 1 when reading, compiling or writing fails, and 0 on success.
int runcompile(const std::vector<std::string>& a)
{
    std::string in, outpath;
    for (size_t i = 0; i < a.size(); ++i) {
        // A "-o" with nothing after it falls to the else branch and becomes the input name;
        // outpath then stays empty and the usage text is printed.
        if (a[i] == "-o" && i + 1 < a.size()) outpath = a[++i];
        else in = a[i];
    }
    if (in.empty() || outpath.empty()) {
        std::cerr << "usage: vdkit compile FILE.qs -o OUT.qdp\n";
        return 2;
    }
    std::string src;
    if (!readtext(in, src)) {
        std::cerr << in << ": cannot read\n";
        return 1;
    }
    try {
        // Compiling comes before the first write, so a QsError leaves the output files untouched.
        QsProgram p = compileqs(src, in);
        fs::path out(outpath);
        fs::path dir = out.parent_path();
        // The side files go in the folder of the output. With a bare name such as "game.qdp" dir
        // is empty, and they land in the current folder.
        bool ok = writebytes(out, qdplump(p)) && writebytes(dir / "plotscr.lst", plotscrlump(p));
        if (!p.triggers.empty()) ok = ok && writebytes(dir / "lookup1.bin", lookuplump(p));
        // replace_extension changes the path it is called on, hence the copy of out: "game.qdp"
        // gives "game.tmn".
        if (!p.tags.empty()) ok = ok && writebytes(fs::path(out).replace_extension(".tmn"), tagnamelump(p));
        if (!ok) {
            std::cerr << outpath << ": cannot write\n";
            return 1;
        }
        return 0;
    } catch (const QsError& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
}

// Members of a lumped archive (the compiled-script lump).
std::vector<std::pair<std::string, Bytes>> members(const Bytes& b)
{
    // A member is its name, a zero byte, a 4-byte size and the data. Reading stops at the first
    // malformed member and keeps those already found.
    std::vector<std::pair<std::string, Bytes>> out;
    size_t at = 0;
    while (at < b.size()) {
        std::string name;
        while (at < b.size() && b[at] != 0 && name.size() < 64) name += static_cast<char>(b[at++]);
        // Needs the zero byte and four size bytes. A name of more than 64 characters also stops
        // here, since the byte after the 64th is not zero.
        if (at + 5 > b.size() || b[at] != 0) break;
        ++at;
        // The size has its high 16-bit word first, each word low byte first: bytes 1, 0, 112, 17
        // give 65536 + 112 + 4352 = 70000.
        uint32_t n = (static_cast<uint32_t>(b[at]) << 16) | (static_cast<uint32_t>(b[at + 1]) << 24) | b[at + 2] | (static_cast<uint32_t>(b[at + 3]) << 8);
        at += 4;
        // The check above keeps at within b.size(), so this subtraction cannot wrap.
        if (n > b.size() - at) break;
        out.emplace_back(name, Bytes(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + n)));
        at += n;
    }
    return out;
}

int printone(const std::string& name, const Bytes& file)
{
    std::vector<int32_t> code;
    int args = 0, locals = 0;
    if (!readcompiledscript(file, code, args, locals)) {
        std::cerr << name << ": not a compiled script\n";
        return 1;
    }
    // The script number is the file name without its extension: "12.qdz" gives 12, and a stem that
    // does not start with a number gives 0.
    int id = std::atoi(fs::path(name).stem().string().c_str());
    std::cout << decompilescript(id, code, args, locals);
    return 0;
}

int rundecompile(const std::vector<std::string>& a)
{
    if (a.size() != 1) {
        std::cerr << "usage: vdkit decompile FILE.qdz|FILE.qdp\n";
        return 2;
    }
    Bytes b = readbytes(a[0]);
    std::string ext = fs::path(a[0]).extension().string();
    if (ext == ".qdp" || ext == ".QDP") {
        // Or-ing the results lets the remaining members print after a bad one, while the command
        // still returns 1.
        int status = 0;
        for (auto& [name, data] : members(b))
            if (fs::path(name).extension() == ".qdz" || fs::path(name).extension() == ".qdx") status |= printone(name, data);
        return status;
    }
    return printone(a[0], b);
}

// scripts.json: {"sources": ["scripts/main.qs", ...]}; a missing file means
// the game has no scripts.
void buildscripts(BuildContext& ctx)
{
    fs::path manifest = ctx.srcdir / "scripts.json";
    if (!fs::exists(manifest)) return;
    std::string text;
    // If the manifest cannot be read, text stays empty; parsing empty text throws, so that case
    // ends in the BuildError below as well.
    readtext(manifest, text);
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(text);
    } catch (const std::exception& e) {
        throw BuildError(manifest.string() + ": " + e.what());
    }
    QsProgram all;
    if (!j.contains("sources") || !j["sources"].is_array()) throw BuildError(manifest.string() + ": \"sources\" must be a list");
    std::string joined;
    std::vector<std::pair<int, std::string>> starts;   // first joined line of each file
    int line = 1;
    for (const auto& s : j["sources"]) {
        if (!s.is_string()) throw BuildError(manifest.string() + ": \"sources\" must hold file names");
        fs::path p = ctx.srcdir / s.get<std::string>();
        std::string src;
        if (!readtext(p, src)) throw BuildError(p.string() + ": cannot read");
        starts.emplace_back(line, p.string());
        joined += src + "\n";
        line += static_cast<int>(std::count(src.begin(), src.end(), '\n')) + 1;
    }
    // One program over all files, so scripts may call across files; an
    // error names the file and the line within it.
    try {
        all = compileqs(joined, "scripts");
    } catch (const QsError& e) {
        auto it = starts.begin();
        for (auto k = starts.begin(); k != starts.end(); ++k)
            if (k->first <= e.line) it = k;
        // Reached when "sources" is an empty list: there is no file to name, so the compiler's own
        // text is used.
        if (it == starts.end()) throw BuildError(e.what());
        throw BuildError(it->second + ":" + std::to_string(e.line - it->first + 1) + ":" + std::to_string(e.col) + ": " + e.message);
    }
    addscriptlumps(all, ctx.archinym, ctx.out);
}

KitCommand regcompile("compile", "compile FILE.qs -o OUT.qdp", "compile a script source (names, triggers, tag names beside it)", runcompile);
KitCommand regdecompile("decompile", "decompile FILE.qdz|FILE.qdp", "print compiled scripts as source with word offsets", rundecompile);
BuildStep regbuild(60, "scripts", buildscripts);
}
