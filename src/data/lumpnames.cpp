// Naming inside the archive and the working directory: the wildcard rule, the
// archinym, numbered per-map lumps and the game's display title.
#include "data/archive.h"

#include "gfx/display.h"
#include "state/session.h"
#include "util/debuglog.h"

#include <array>
#include <cstdio>
#include <fstream>

bool wildmatch(const std::string& name, const std::string& mask)
{
    if (mask.empty()) return true;
    const size_t n = name.size(), mlen = mask.size();
    size_t s = 0, m = 0;
    while (s < n && m < mlen && mask[m] != '*') {
        if (mask[m] != name[s] && mask[m] != '?') return false;
        ++s;
        ++m;
    }
    if (m == mlen && s < n) return false;
    // Here the mask stands at a "*" (or the name is used up). A "*" followed
    // by more mask takes at least one character of the name with it.
    size_t mp = 0, cp = 0;
    while (s < n) {
        if (m == mlen) {
            s = cp + 1;
            cp = s;
            m = mp;
        } else if (mask[m] == '*') {
            ++m;
            if (m == mlen) return true;
            ++s;
            mp = m;
            cp = s;
        } else if (mask[m] == name[s] || mask[m] == '?') {
            ++m;
            ++s;
        } else {
            s = cp + 1;
            cp = s;
            m = mp;
        }
    }
    while (m < mlen && mask[m] == '*') ++m;
    return m == mlen;
}

std::string numberedlumpname(int n, const std::string& code)
{
    if (n < 100) {
        char digits[16];
        std::snprintf(digits, sizeof digits, "%02d", n);
        return session.gamebase + "." + code + digits;
    }
    return session.workingdir + "/" + std::to_string(n) + "." + code;
}

namespace {

std::string lowercase(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// The archinym prefixes paths in the working directory, so it may not lead
// out of it.
bool safearchinym(const std::string& a)
{
    if (a == "." || a == "..") return false;
    for (unsigned char c : a)
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7f) return false;
    return true;
}

// The game file's name without directory and extension.
std::string gamefilestem(const std::string& gamepath)
{
    std::string p = gamepath;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    auto slash = p.rfind('/');
    std::string base = slash == std::string::npos ? p : p.substr(slash + 1);
    auto dot = base.rfind('.');
    if (dot != std::string::npos && dot > 0) base = base.substr(0, dot);
    return base;
}

} // namespace

std::string readbrowsetitle(const std::string& path, int record, bool* present)
{
    if (present) *present = false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    if (present) *present = true;
    std::array<unsigned char, 40> rec{};
    in.seekg(static_cast<std::streamoff>(record) * 40);
    in.read(reinterpret_cast<char*>(rec.data()), rec.size());   // short: the rest stays 0
    int len = static_cast<int16_t>(static_cast<uint16_t>(rec[0] | (rec[1] << 8)));
    len = len < 0 ? 0 : (len > 38 ? 38 : len);
    return std::string(reinterpret_cast<const char*>(rec.data()) + 2, static_cast<size_t>(len));
}

std::string gamedisplaytitle()
{
    bool present = false;
    std::string title = readbrowsetitle(workfile("browse.txt"), 0, &present);
    return present ? title : session.gamepath;
}

std::string archinymof(const std::string* lumptext, const std::string& gamepath, std::string* unsafe)
{
    if (lumptext) {
        std::string line = lumptext->substr(0, lumptext->find('\n'));
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() <= 8) {
            if (safearchinym(line)) return lowercase(line);
            if (unsafe) *unsafe = line;
        }
    }
    return lowercase(gamefilestem(gamepath));
}

void setarchinym()
{
    std::ifstream in(workfile("archinym.lmp"), std::ios::binary);
    std::string text, unsafe;
    if (in) std::getline(in, text);
    std::string archinym = archinymof(in ? &text : nullptr, session.gamepath, &unsafe);
    if (!unsafe.empty()) debuglog("unsafe archinym " + unsafe);
    session.archinym = archinym;
    session.gamebase = session.workingdir + "/" + archinym;
    setwindowtitle(gamedisplaytitle());
}
