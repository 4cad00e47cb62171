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
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// An extension that reads back as the same decimal number: digits only, no
// leading zero, small enough to be a song number.
bool isplainnumber(const std::string& e)
{
    if (e.empty() || e.size() > 9) return false;
    if (!std::all_of(e.begin(), e.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
    return e == "0" || e[0] != '0';
}
} // namespace

int musicformat(const std::string& path)
{
    auto slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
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
    if (!(fmt & allowed)) return false;
    const char* sig = fmt == musicfmt::bam ? "CBMF" : fmt == musicfmt::midi ? "MThd"
                    : fmt == musicfmt::xm ? "Extended Module: " : nullptr;
    if (!sig) return true;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    char buf[32] = {};
    size_t want = std::strlen(sig);
    size_t got = std::fread(buf, 1, want, f);
    std::fclose(f);
    return got == want && std::memcmp(buf, sig, want) == 0;
}

std::string findfilenocase(const std::string& path)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    if (fs::is_regular_file(path, ec)) return path;
    fs::path p(path);
    fs::path dir = p.has_parent_path() ? p.parent_path() : fs::path(".");
    std::string want = lower(p.filename().string());
    std::vector<std::string> matches;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (lower(it->path().filename().string()) == want && it->is_regular_file(ec))
            matches.push_back(it->path().string());
    }
    if (matches.empty()) return {};
    std::sort(matches.begin(), matches.end());   // stable choice when several differ only in case
    return matches.front();
}

std::string findsongfile(int n)
{
    if (n < 0) return {};
    std::string num = std::to_string(n);
    if (auto p = findfilenocase(lumppath(num)); !p.empty()) return p;
    for (const char* ext : {".mid", ".mp3", ".ogg", ".mod", ".xm", ".s3m"})
        if (auto p = findfilenocase(session.workingdir + "/song" + num + ext); !p.empty()) return p;
    return {};
}

std::string findsfxfile(int n)
{
    if (n < 0) return {};
    std::string num = std::to_string(n);
    for (const char* ext : {".ogg", ".mp3", ".wav"})
        if (auto p = findfilenocase(session.workingdir + "/sfx" + num + ext); !p.empty()) return p;
    return {};
}
