// File and path utilities on POSIX. Searches go through the platform's
// directory reader, which gives each entry the attribute bits that the
// game's masks test.
#include "util/fileutil.h"

#include "platform/fs.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int filesmask = 239;        // files of every kind, no directories
constexpr int filesanddirs = 55;
constexpr int filesonly = 39;

bool haswildcards(const std::string& s) { return s.find_first_of("*?") != std::string::npos; }

// Splits a pattern into the directory searched and the name pattern.
void splitpattern(const std::string& pattern, std::string& dir, std::string& name)
{
    auto slash = pattern.rfind('/');
    if (slash == std::string::npos) {
        dir = ".";
        name = pattern;
    } else {
        dir = slash == 0 ? "/" : pattern.substr(0, slash);
        name = pattern.substr(slash + 1);
    }
}

bool inmask(int attribs, int mask) { return (attribs & ~mask) == 0; }

// A search for one exact name. On this system names are case-sensitive and
// the caller goes on to open exactly this path, so an exact name is tested
// as it is; only patterns with wildcards search without regard to case.
bool exactfound(const std::string& path, int mask)
{
    int a = platform::pathattribs(path);
    return a >= 0 && inmask(a, mask);
}

bool found(const std::string& path, int mask)
{
    std::string p = path;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    if (p.empty()) return false;
    if (!haswildcards(p)) return exactfound(p, mask);
    return !searchdir(p, mask).empty();
}

} // namespace

std::vector<std::string> searchdir(const std::string& pattern, int mask)
{
    std::vector<std::string> out;
    std::string dir, name;
    splitpattern(pattern, dir, name);
    if (name.empty()) return out;
    // A mask that takes read-only entries needs no read-only check.
    for (const platform::DirEntry& e : platform::readdirectory(dir, (mask & 1) == 0)) {
        if (inmask(e.attribs, mask) && platform::patternmatch(e.name, name)) out.push_back(e.name);
    }
    return out;
}

bool isfile(const std::string& path) { return found(path, filesmask); }

bool isdir(const std::string& path)
{
    if (path == "/") return true;
    return found(path, filesanddirs) && !found(path, filesonly);
}

void findfiles(const std::string& pattern, int attribs, const std::string& listfile)
{
    int mask = attribs == 0 ? filesmask : attribs == 16 ? filesanddirs : attribs;
    auto slash = pattern.rfind('/');
    std::string dirpart = slash == std::string::npos ? std::string() : pattern.substr(0, slash + 1);
    std::string scratchname = listfile + ".tmp";

    // The scratch file exists before the search, so a search of its own
    // directory lists it, as it always has.
    std::FILE* scratchfile = std::fopen(scratchname.c_str(), "wb");
    std::vector<std::string> names = searchdir(pattern, mask);
    if (names.empty()) {
        if (scratchfile) std::fclose(scratchfile);
        std::remove(scratchname.c_str());
        return;
    }
    if (scratchfile) {
        for (const auto& n : names) std::fprintf(scratchfile, "%s\n", n.c_str());
        std::fclose(scratchfile);
    }
    std::FILE* list = std::fopen(listfile.c_str(), "wb");
    if (list) {
        for (const auto& n : names) {
            // A search with mask 55 also finds plain files; only directories stay.
            if (mask == filesanddirs && !isdir(dirpart + n)) continue;
            std::fprintf(list, "%s\n", n.c_str());
        }
        std::fclose(list);
    }
    std::remove(scratchname.c_str());
}

std::vector<std::string> readlistfile(const std::string& listfile)
{
    std::vector<std::string> out;
    std::ifstream in(listfile, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) out.push_back(line);
    }
    return out;
}

std::vector<std::string> listdrives()
{
    std::vector<std::string> out;
    for (const auto& d : platform::drives()) out.push_back(d.root);
    return out;
}

std::string drivelabel(const std::string& drive)
{
    if (!drivehasmedia(drive)) return "<not ready>";
    for (const auto& d : platform::drives())
        if (d.root == drive) return d.label.substr(0, 255);
    std::string p = drive;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return trimpath(p).substr(0, 255);
}

bool isremovable(const std::string& drive)
{
    for (const auto& d : platform::drives())
        if (d.root == drive) return d.removable;
    return false;
}

bool drivehasmedia(const std::string& drive)
{
    return isdir(drive) && ::access(drive.c_str(), R_OK | X_OK) == 0;
}

void copyfile(const std::string& source, const std::string& dest)
{
    std::FILE* in = std::fopen(source.c_str(), "rb");
    if (!in) return;
    std::FILE* out = std::fopen(dest.c_str(), "wb");
    if (!out) {
        std::fclose(in);
        return;
    }
    // A larger buffer than the game's 16000 bytes: same files, fewer calls.
    std::vector<char> buf(1 << 16);
    size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), in)) > 0) {
        if (std::fwrite(buf.data(), 1, n, out) != n) break;
    }
    std::fclose(in);
    std::fclose(out);
}

void safekill(const std::string& path)
{
    if (isfile(path)) std::remove(path.c_str());
}

void touchfile(const std::string& path)
{
    if (std::FILE* f = std::fopen(path.c_str(), "ab")) std::fclose(f);
}

void makedir(const std::string& path) { ::mkdir(path.c_str(), 0777); }

int readshort(std::FILE* f, long position)
{
    if (!f || position < -1 || position == 0) return 0;
    if (position > 0 && std::fseek(f, position - 1, SEEK_SET) != 0) return 0;
    unsigned char b[2] = {0, 0};
    size_t got = std::fread(b, 1, 2, f);
    if (got == 0) return 0;
    return static_cast<int16_t>(static_cast<uint16_t>(b[0] | (b[1] << 8)));
}

void writeshort(std::FILE* f, long position, int value)
{
    if (!f || position < -1 || position == 0) return;
    if (position > 0 && std::fseek(f, position - 1, SEEK_SET) != 0) return;
    uint32_t v = static_cast<uint32_t>(value);
    unsigned char b[2] = {static_cast<unsigned char>(v & 255), static_cast<unsigned char>((v >> 8) & 255)};
    std::fwrite(b, 1, 2, f);
}

std::string trimpath(const std::string& path)
{
    auto s = path.rfind('/');
    return s == std::string::npos ? path : path.substr(s + 1);
}

std::string trimextension(const std::string& name)
{
    auto s = name.rfind('.');
    return s == std::string::npos ? name : name.substr(0, s);
}

std::string justextension(const std::string& name)
{
    std::string last = trimpath(name);
    auto s = last.rfind('.');
    return s == std::string::npos ? std::string() : last.substr(s + 1);
}

void deletefile(const std::string& path)
{
    if (::unlink(path.c_str()) == 0 || errno == ENOENT) return;
    int e = errno;
    throw FileError("cannot delete " + path + ": " + std::strerror(e), e);
}

void deletefileat(int dirfd, const std::string& dir, const std::string& name)
{
    if (::unlinkat(dirfd, name.c_str(), 0) == 0 || errno == ENOENT) return;
    int e = errno;
    throw FileError("cannot delete " + dir + "/" + name + ": " + std::strerror(e), e);
}

void removedir(const std::string& path) { ::rmdir(path.c_str()); }
