// The build step for music and sound effects. It reads DIR/audio.json:
//   { "songs": { "0": "music/title.bamtext", "1": "music/town.mid" },
//     "effects": { "0": "sfx/chime.wav" } }
// BAM songs (notation or .bam) become the numbered lump archinym.N; other songs
// become songN.EXT, effects sfxN.EXT, taken as they are after a signature check.
#include "audio_build.h"
#include "bam.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>

namespace {
constexpr std::size_t effectlimit = 500000;   // the player refuses larger effect files

// Gives the extension without its dot and in lower case, or an empty string when the file name has
// none. Both callers refuse an empty extension just like an unknown one.
std::string lowerext(const std::string& path)
{
    auto dot = path.rfind('.');
    auto slash = path.rfind('/');
    // A dot before the last slash belongs to a directory, so "music.v2/title" has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string e = path.substr(dot + 1);
    // tolower needs a value in the unsigned char range, so bytes above 127 must not reach it as
    // negative numbers.
    std::transform(e.begin(), e.end(), e.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return e;
}

bool startswith(const Bytes& b, const std::string& sig, std::size_t at = 0)
{
    // The size test comes first so that equal never reads past the end: "WAVE" at 8 needs at least
    // 12 bytes.
    return b.size() >= at + sig.size() && std::equal(sig.begin(), sig.end(), b.begin() + static_cast<long>(at));
}

Bytes readsource(const BuildContext& ctx, const std::string& rel)
{
    // The test looks at the text alone, so a file name such as "a..b.wav" is refused as well.
    if (rel.find("..") != std::string::npos || (!rel.empty() && rel[0] == '/'))
        throw BuildError("audio.json: " + rel + " must be a path inside the game directory");
    std::ifstream in(ctx.srcdir / rel, std::ios::binary);
    if (!in) throw BuildError("audio.json: cannot read " + rel);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int numberkey(const std::string& key, const char* what)
{
    // With at most five digits, stoi cannot overflow.
    bool digits = !key.empty() && key.size() <= 5 && std::all_of(key.begin(), key.end(), ::isdigit);
    // A leading zero is refused so that a number has one spelling: "1" passes and "01" does not,
    // and two keys cannot claim the same output name.
    if (!digits || (key.size() > 1 && key[0] == '0'))
        throw BuildError(std::string("audio.json: ") + what + " \"" + key + "\" is not a number");
    return std::stoi(key);
}

void addsong(BuildContext& ctx, int n, const std::string& rel)
{
    std::string ext = lowerext(rel);
    Bytes data = readsource(ctx, rel);
    std::string num = std::to_string(n);
    if (ext == "bamtext" || ext == "bam") {
        Bytes bam = bamfromsource(data, rel);
        if (ext == "bam" && !startswith(bam, "CBMF")) throw BuildError(rel + ": a .bam song must start with CBMF");
        ctx.out.add(ctx.lump(num), std::move(bam));
        return;
    }
    // The throw is the last arm of the chain, so an unknown extension stops here with the list of
    // accepted ones. For .mp3, .mod and .s3m the only demand is that the file is not empty.
    bool ok = ext == "mid" ? startswith(data, "MThd")
            : ext == "ogg" ? startswith(data, "OggS")
            : ext == "xm" ? startswith(data, "Extended Module: ")
            : ext == "mp3" || ext == "mod" || ext == "s3m" ? !data.empty()
            : throw BuildError(rel + ": songs are .bamtext, .bam, .mid, .ogg, .mp3, .mod, .xm or .s3m");
    if (!ok) throw BuildError(rel + ": the file is not what its extension says");
    ctx.out.add("song" + num + "." + ext, std::move(data));
}

void addeffect(BuildContext& ctx, int n, const std::string& rel)
{
    std::string ext = lowerext(rel);
    Bytes data = readsource(ctx, rel);
    // A WAV file needs both marks, RIFF at byte 0 and WAVE at byte 8, with the four-byte size
    // between them.
    bool ok = ext == "wav" ? startswith(data, "RIFF") && startswith(data, "WAVE", 8)
            : ext == "ogg" ? startswith(data, "OggS")
            : ext == "mp3" ? !data.empty()
            : throw BuildError(rel + ": sound effects are .ogg, .wav or .mp3");
    if (!ok) throw BuildError(rel + ": the file is not what its extension says");
    // Songs have no such limit. An effect of exactly 500000 bytes still passes.
    if (data.size() > effectlimit)
        throw BuildError(rel + ": " + std::to_string(data.size()) + " bytes; the player plays effects up to 500000 bytes");
    ctx.out.add("sfx" + std::to_string(n) + "." + ext, std::move(data));
}

} // namespace

void buildaudio(BuildContext& ctx)
{
    auto path = ctx.srcdir / "audio.json";
    std::ifstream in(path);
    if (!in) return;   // a game without music
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(in);
    } catch (const nlohmann::json::exception& e) {
        throw BuildError("audio.json: " + std::string(e.what()));
    }
    if (!j.is_object()) throw BuildError("audio.json: expected an object");
    for (const char* section : {"songs", "effects"}) {
        if (!j.contains(section)) continue;
        if (!j[section].is_object()) throw BuildError(std::string("audio.json: \"") + section + "\" must be an object");
        for (auto& [key, value] : j[section].items()) {
            if (!value.is_string()) throw BuildError("audio.json: " + key + " must name a file");
            // The first letter is enough to tell the two section names apart.
            bool song = section[0] == 's';
            int n = numberkey(key, song ? "song" : "effect");
            if (song) addsong(ctx, n, value.get<std::string>());
            else addeffect(ctx, n, value.get<std::string>());
        }
    }
}

namespace {
// Step 60 comes before the raw lumps step at 900, which may replace a song or effect made here.
BuildStep reg(60, "audio", buildaudio);
}
