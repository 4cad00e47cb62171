// `vdkit build DIR -o GAME.rpg`: reads DIR/game.json, runs every build step,
// writes the archive.
#include "build.h"

#include "archivewriter.h"
#include "buildsteps.h"
#include "kitcommands.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Capitals are refused here, so loadbuildcontext lowers them before it asks.
bool validarchinym(const std::string& a)
{
    if (a.empty() || a.size() > 8) return false;
    for (char c : a)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-')) return false;
    return true;
}

// The 8.3 form that the player's own tools write; other names still work.
bool eightdotthree(const std::string& name)
{
    const auto dot = name.find('.');
    if (dot == std::string::npos) return name.size() <= 8;
    // At most one dot, with up to 8 characters before it and 3 after: "archinym.lmp" just fits,
    // "song1.jpeg" does not.
    return dot <= 8 && name.find('.', dot + 1) == std::string::npos && name.size() - dot - 1 <= 3;
}

} // namespace

std::string manifestpath(const std::string& jsonpath) { return "game.json: " + jsonpath; }

// Sets the source directory, manifest and archinym, and leaves the output to the build steps. They
// look up keys in the manifest without checking its type, so it must be an object by the time this
// returns.
BuildContext loadbuildcontext(const fs::path& srcdir)
{
    BuildContext ctx;
    ctx.srcdir = srcdir;
    const fs::path file = srcdir / "game.json";
    std::ifstream in(file);
    if (!in) throw BuildError(file.string() + ": cannot read the manifest");
    try {
        ctx.manifest = nlohmann::json::parse(in);
    } catch (const nlohmann::json::parse_error& e) {
        throw BuildError(file.string() + ": " + e.what());
    }
    if (!ctx.manifest.is_object()) throw BuildError(file.string() + ": the manifest must be a JSON object");
    std::string a;
    if (ctx.manifest.contains("archinym")) {
        if (!ctx.manifest["archinym"].is_string()) throw BuildError(manifestpath("/archinym") + ": expected a string");
        a = ctx.manifest["archinym"].get<std::string>();
    } else {
        // The default is for a missing key only; an empty string in the manifest fails the check
        // below.
        a = "game";
    }
    // Only the letters A to Z are lowered, so "MyGame" becomes "mygame".
    for (char& c : a)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (!validarchinym(a))
        throw BuildError(manifestpath("/archinym") + ": \"" + a +
                         "\" must be 1 to 8 letters, digits, \"_\" or \"-\"");
    ctx.archinym = a;
    return ctx;
}

void buildgame(const fs::path& srcdir, const fs::path& output, std::vector<std::string>* warnings)
{
    BuildContext ctx = loadbuildcontext(srcdir);
    runbuildsteps(ctx);
    // Names are checked after all steps have run, which also covers those taken straight from
    // game.json. The exception is turned into a BuildError because runbuild catches no other type.
    for (const auto& [name, data] : ctx.out.lumps) {
        try {
            archivelumpname(name);
        } catch (const std::invalid_argument& e) {
            throw BuildError(e.what());
        }
        if (!eightdotthree(name)) ctx.warn("lump name \"" + name + "\" is not in the 8.3 form");
    }
    try {
        writearchivefile(ctx.out, output);
    } catch (const std::exception& e) {
        throw BuildError(e.what());
    }
    // Reached only on success; after an exception the caller's list is as it was.
    if (warnings) *warnings = ctx.warnings;
}

namespace {

// Returns 2 for wrong arguments, 1 for a failed build and 0 for success.
int runbuild(const std::vector<std::string>& args)
{
    std::string dir, out;
    for (size_t k = 0; k < args.size(); ++k) {
        // ++k also consumes the file name, so the next round does not take it for the directory.
        if (args[k] == "-o" && k + 1 < args.size()) out = args[++k];
        else if (dir.empty()) dir = args[k];
        else {
            std::fprintf(stderr, "vdkit build: unexpected argument \"%s\"\n", args[k].c_str());
            return 2;
        }
    }
    if (dir.empty() || out.empty()) {
        std::fprintf(stderr, "usage: vdkit build DIR -o GAME.rpg\n");
        return 2;
    }
    try {
        buildgame(dir, out);
    } catch (const BuildError& e) {
        std::fprintf(stderr, "vdkit: error: %s\n", e.what());
        return 1;
    }
    return 0;
}

KitCommand reg("build", "build DIR -o GAME.rpg", "build a game archive from a source directory", runbuild);

} // namespace
