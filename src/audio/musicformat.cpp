/*
 * Tells the kind of a music file from its extension or first bytes, and turns song and effect
 * numbers into paths. The finders list candidate paths in order of preference and hand them to one
 * search, which ignores case in file names and gives an empty string when nothing matches. No
 * listing is kept between calls, so a file added later is found by the next search.
 */
#include "audio/musicformat.h"

#include "state/session.h"
#include "util/debuglog.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

namespace {
std::string lower(std::string s)
{
    // tolower is undefined for negative values other than EOF, which a plain char above 127 could
    // be; hence the cast.
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// An extension that reads back as the same decimal number: digits only, no
// leading zero, small enough to be a song number.
bool isplainnumber(const std::string& e)
{
    // Nine digits at most keep the number within an int: "0" and "12" pass, "007" and an empty
    // extension do not.
    if (e.empty() || e.size() > 9) return false;
    if (!std::all_of(e.begin(), e.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
    return e == "0" || e[0] != '0';
}
} // namespace

int musicformat(const std::string& path)
{
    auto slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // The dot is looked for after the last slash, so the path "a.b/song" has no extension and ends
    // as unknown.
    auto dot = name.rfind('.');
    std::string ext = dot == std::string::npos ? std::string() : lower(name.substr(dot + 1));
    if (ext == "bam" || isplainnumber(ext)) return musicfmt::bam;
    static const std::pair<const char*, int> table[] = {
        {"mid", musicfmt::midi}, {"mod", musicfmt::mod}, {"ogg", musicfmt::ogg}, {"mp3", musicfmt::mp3},
        {"xm", musicfmt::xm},    {"it", musicfmt::it},   {"s3m", musicfmt::s3m}, {"wav", musicfmt::wav},
    };
    for (const auto& [e, code] : table)
        if (ext == e) return code;
    debuglog("unknown format: " + path + " - " + ext);
    return musicfmt::unknown;
}

bool checkmusicsignature(const std::string& path, int allowed)
{
    int fmt = musicformat(path);
    // The kinds are single bits, so allowed can combine several, as bam | midi = 3; unknown is 0
    // and fails against every mask.
    if (!(fmt & allowed)) return false;
    const char* sig = fmt == musicfmt::bam ? "CBMF" : fmt == musicfmt::midi ? "MThd"
                    : fmt == musicfmt::xm ? "Extended Module: " : nullptr;
    // The other kinds pass by extension alone and the file is not opened, so true does not prove
    // that it exists.
    if (!sig) return true;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    char buf[32] = {};
    size_t want = std::strlen(sig);
    size_t got = std::fread(buf, 1, want, f);
    std::fclose(f);
    return got == want && std::memcmp(buf, sig, want) == 0;
}

namespace {
// The parent of path, "." when it has none.
std::filesystem::path folderof(const std::filesystem::path& p)
{
    return p.has_parent_path() ? p.parent_path() : std::filesystem::path(".");
}

// The files of one folder by lower-case name, each name's paths sorted (a
// stable choice when several differ only in case).
struct FolderNames {
    std::filesystem::path folder;
    std::vector<std::pair<std::string, std::string>> files;   // lower-case name, path

    explicit FolderNames(std::filesystem::path dir) : folder(std::move(dir))
    {
        namespace fs = std::filesystem;
        std::error_code ec;
        // A folder that cannot be opened gives an empty list instead of an exception. The
        // increment sets ec anew, so an entry whose type cannot be read is skipped without ending
        // the loop.
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
            if (it->is_regular_file(ec)) files.emplace_back(lower(it->path().filename().string()), it->path().string());
        std::sort(files.begin(), files.end());
    }
    std::string find(const std::string& want) const
    {
        // The empty path sorts before any real one, so the search lands on the first entry of that
        // name: "SONG1.MID" comes before "song1.mid".
        auto it = std::lower_bound(files.begin(), files.end(), std::pair<std::string, std::string>(want, std::string()));
        return it != files.end() && it->first == want ? it->second : std::string();
    }
};

// The first candidate that names a file, as findfilenocase would find each in
// turn, but listing each folder once however many candidates share it.
std::string findfirstnocase(const std::vector<std::string>& paths)
{
    namespace fs = std::filesystem;
    std::vector<FolderNames> listed;
    for (const auto& path : paths) {
        std::error_code ec;
        // Each candidate is tried exactly, then without case, before the next one, so an earlier
        // extension in another case still beats a later exact match.
        if (fs::is_regular_file(path, ec)) return path;
        fs::path p(path);
        fs::path dir = folderof(p);
        auto at = std::find_if(listed.begin(), listed.end(), [&](const FolderNames& f) { return f.folder == dir; });
        // Adding to the vector may move its elements, so the iterator is taken from emplace.
        if (at == listed.end()) at = listed.emplace(listed.end(), dir);
        if (auto found = at->find(lower(p.filename().string())); !found.empty()) return found;
    }
    return {};
}
} // namespace

std::string findfilenocase(const std::string& path) { return findfirstnocase({path}); }

std::string findsongfile(int n)
{
    if (n < 0) return {};
    std::string num = std::to_string(n);
    std::vector<std::string> paths{lumppath(num)};
    for (const char* ext : {".mid", ".mp3", ".ogg", ".mod", ".xm", ".s3m"}) paths.push_back(session.workingdir + "/song" + num + ext);
    return findfirstnocase(paths);
}

std::string findsfxfile(int n)
{
    if (n < 0) return {};
    std::string num = std::to_string(n);
    std::vector<std::string> paths;
    for (const char* ext : {".ogg", ".mp3", ".wav"}) paths.push_back(session.workingdir + "/sfx" + num + ext);
    return findfirstnocase(paths);
}
