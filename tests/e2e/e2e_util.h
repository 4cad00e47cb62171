// Helpers for running the real player on small games.
//
// writearchive writes the game-archive layout directly (name, a 0 byte, the
// size as two little-endian 16-bit halves with the high half first, then the
// data) until the kit's archive writer can make these fixtures.
#pragma once

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace e2e {

using Lumps = std::vector<std::pair<std::string, std::string>>;

inline void writearchive(const std::string& path, const Lumps& lumps)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (const auto& [name, data] : lumps) {
        uint32_t n = static_cast<uint32_t>(data.size());
        out << name << '\0';
        const char size[4] = {static_cast<char>((n >> 16) & 255), static_cast<char>((n >> 24) & 255),
                              static_cast<char>(n & 255), static_cast<char>((n >> 8) & 255)};
        out.write(size, 4);
        out << data;
    }
}

// General data: a 7-byte header, then 16-bit little-endian words.
inline std::string gendata(const std::vector<int>& words)
{
    std::string s(7, '\0');
    s[0] = static_cast<char>(0xFD);
    for (int w : words) {
        s += static_cast<char>(w & 255);
        s += static_cast<char>((w >> 8) & 255);
    }
    return s;
}

inline std::string readwhole(const std::string& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct RunResult {
    int code = -1;   // exit status, or 128 + signal when killed
    std::string out, err;
};

// Starts the player in cwd with TEMP set to temp (TMP and TMPDIR unset);
// standard output and error go to files in cwd.
inline pid_t spawnplayer(const std::vector<std::string>& args, const std::string& cwd, const std::string& temp)
{
    pid_t pid = ::fork();
    if (pid != 0) return pid;
    if (::chdir(cwd.c_str()) != 0) ::_exit(126);
    ::setenv("TEMP", temp.c_str(), 1);
    ::unsetenv("TMP");
    ::unsetenv("TMPDIR");
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    int o = ::open("player.out", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int e = ::open("player.err", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (o < 0 || e < 0) ::_exit(126);
    ::dup2(o, 1);
    ::dup2(e, 2);
    std::vector<std::string> all{VD_PLAYER};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(VD_PLAYER, argv.data());
    ::_exit(127);
}

inline int waitplayer(pid_t pid)
{
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

inline RunResult collect(int code, const std::string& cwd)
{
    RunResult r;
    r.code = code;
    r.out = readwhole(cwd + "/player.out");
    r.err = readwhole(cwd + "/player.err");
    std::filesystem::remove(cwd + "/player.out");
    std::filesystem::remove(cwd + "/player.err");
    return r;
}

// The pixel rows of a page the player wrote with --shot (an 8-bit BMP), as
// one number; 0 for a file too short to be one.
inline uint32_t pagechecksum(const std::string& bmp)
{
    if (bmp.size() < 54 + 1024 + 64000) return 0;
    const size_t data = static_cast<uint8_t>(bmp[10]) | static_cast<uint8_t>(bmp[11]) << 8;
    if (bmp.size() < data + 64000) return 0;
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < 64000; ++i) h = (h ^ static_cast<uint8_t>(bmp[data + i])) * 16777619u;
    return h;
}

inline RunResult runplayer(const std::vector<std::string>& args, const std::string& cwd, const std::string& temp)
{
    return collect(waitplayer(spawnplayer(args, cwd, temp)), cwd);
}

} // namespace e2e
