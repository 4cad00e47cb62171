// Unpacking a large archive against copying the same lumps as plain files
// with `cp -r`, alternating, median of several runs each; then the whole
// player on the archive (`--headless --frames 0`: unpacking, loading, the
// clean-up at exit) against `cp -r` of the same lumps followed by `rm -r`,
// in turn. The last two lines are the ratios. A second argument names an
// earlier build of the player, run in turn with the two so that a change is
// measured against what it replaces under the same load.
#include "archivewriter.h"
#include "recordwriter.h"

#include "data/archive.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

int run(const std::string& cmd)
{
    const int rc = std::system(cmd.c_str());
    return rc;
}

} // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(5, std::atoi(argv[1])) : 7;
    const std::string earlier = argc > 2 ? argv[2] : "";
    std::string tmpl = (fs::temp_directory_path() / "vdbench_unpack.XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path root = tmpl;
    const fs::path plain = root / "plain", archive = root / "game.rpg";
    fs::create_directory(plain);

    // 2,200 lumps: 40 of 2 to 6 MB, the rest spread evenly on a log scale
    // from 4 bytes to 1 MB. Contents are pseudo-random so nothing compresses.
    std::mt19937_64 rng(20070405);
    std::vector<size_t> sizes;
    for (int k = 0; k < 40; ++k) sizes.push_back(2'000'000 + rng() % 4'000'000);
    std::uniform_real_distribution<double> logsize(std::log(4.0), std::log(1'048'576.0));
    for (int k = 0; k < 2160; ++k) sizes.push_back(static_cast<size_t>(std::exp(logsize(rng))));
    std::shuffle(sizes.begin(), sizes.end(), rng);
    uint64_t total = 0;
    {
        std::ofstream out(archive, std::ios::binary);
        // A game the player accepts and loads without an error screen: its
        // name, general data, a palette and a font, then the bulk.
        auto small = [&](const std::string& name, const std::vector<uint8_t>& data) {
            writelumpentry(out, name, data.data(), data.size());
            std::ofstream(plain / name, std::ios::binary)
                .write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
        };
        small("archinym.lmp", {'b', 'e', 'n', 'c', 'h', '\n'});
        Bytes gen = generaldatalump(defaultgeneraldata());
        small("bench.gen", std::vector<uint8_t>(gen.begin(), gen.end()));
        std::vector<uint8_t> pal = {4, 0, 0, 3};
        pal.resize(4 + 768, 0x10);
        small("palettes.bin", pal);
        std::vector<uint8_t> font = {0xFD, 0x99, 0x99, 0, 0, 0, 8};
        font.resize(7 + 2048, 0);
        small("bench.fnt", font);
        std::vector<uint8_t> buf;
        for (size_t k = 0; k < sizes.size(); ++k) {
            buf.resize(sizes[k]);
            for (size_t b = 0; b + 8 <= buf.size(); b += 8) {
                const uint64_t r = rng();
                std::memcpy(buf.data() + b, &r, 8);
            }
            char name[32];
            std::snprintf(name, sizeof name, "l%04zu.%s", k, k % 3 == 0 ? "bin" : (k % 3 == 1 ? "dt0" : "t05"));
            writelumpentry(out, name, buf.data(), buf.size());
            std::ofstream f(plain / name, std::ios::binary);
            f.write(reinterpret_cast<const char*>(buf.data()), static_cast<std::streamsize>(buf.size()));
            total += buf.size();
        }
    }
    std::printf("archive: %zu lumps, %.1f MB\n", sizes.size(), total / 1e6);
    run("sync");

    // Each round runs the contenders in turn, starting one further along
    // each time: on a shared machine the run after another's clean-up (or
    // before the next one's start) does not always cost the same.
    struct Contender {
        std::vector<double> times;
        std::function<bool()> once;
    };
    auto rounds = [&](std::vector<Contender>& all, const std::function<void()>& before) {
        for (int r = 0; r < runs; ++r) {
            for (size_t k = 0; k < all.size(); ++k) {
                Contender& c = all[(k + static_cast<size_t>(r)) % all.size()];
                before();
                auto t0 = Clock::now();
                if (!c.once()) return false;
                c.times.push_back(seconds(t0, Clock::now()));
            }
        }
        return true;
    };

    const fs::path a = root / "unpacked", c = root / "copied";
    std::vector<Contender> unpacking(2);
    unpacking[0].once = [&] {
        unpackarchive(archive.string(), a.string());
        return true;
    };
    unpacking[1].once = [&] {
        if (run("cp -r '" + plain.string() + "' '" + c.string() + "'") == 0) return true;
        std::fprintf(stderr, "cp failed\n");
        return false;
    };
    auto clear = [&] {
        fs::remove_all(a);
        fs::remove_all(c);
        fs::create_directory(a);
    };
    // Once first, to see that both made the same files (and to warm up).
    clear();
    if (!unpacking[0].once() || !unpacking[1].once()) return 1;
    if (fs::file_size(a / "l0000.bin") != fs::file_size(c / "l0000.bin")) {
        std::fprintf(stderr, "unpacked lump differs in size\n");
        return 1;
    }
    if (!rounds(unpacking, clear)) return 1;
    fs::remove_all(a);
    fs::remove_all(c);

    // The whole player from start to exit: it unpacks into its working
    // directory under TEMP, loads, and removes the directory at exit. Against
    // it, in turn, the same lumps copied with cp -r and removed with rm -r.
    const fs::path playtmp = root / "playtmp";
    fs::create_directory(playtmp);
    auto playercommand = [&](const std::string& exe) {
        return "cd '" + root.string() + "' && TMPDIR='" + playtmp.string() + "' TEMP='" + playtmp.string() +
               "' SDL_AUDIODRIVER=dummy '" + exe + "' --headless --frames 0 '" + archive.string() + "' >/dev/null 2>&1";
    };
    auto playeronce = [&](const std::string& exe, const char* which) {
        return [&, exe, which] {
            const int rc = run(playercommand(exe));
            if (rc == 0) return true;
            std::fprintf(stderr, "the %s failed on the archive (status %d)\n", which, rc);
            return false;
        };
    };
    const std::string copyrm = "cp -r '" + plain.string() + "' '" + c.string() + "' && rm -r '" + c.string() + "'";
    std::vector<Contender> whole(earlier.empty() ? 2 : 3);
    whole[0].once = playeronce(VD_PLAYER, "player");
    whole[1].once = [&] {
        if (run(copyrm) == 0) return true;
        std::fprintf(stderr, "cp -r + rm -r failed\n");
        return false;
    };
    if (!earlier.empty()) whole[2].once = playeronce(earlier, "earlier player");
    if (!rounds(whole, [&] { fs::remove_all(c); })) return 1;
    const std::vector<double>& tunpack = unpacking[0].times;
    const std::vector<double>& tcopy = unpacking[1].times;
    const std::vector<double>& tplayer = whole[0].times;
    const std::vector<double>& tcopyrm = whole[1].times;
    const std::vector<double> tearlier = earlier.empty() ? std::vector<double>{} : whole[2].times;
    fs::remove_all(root);

    const double mu = median(tunpack), mc = median(tcopy), mp = median(tplayer), mcr = median(tcopyrm);
    std::printf("unpack  median %.3f s over %d runs\n", mu, runs);
    std::printf("cp -r   median %.3f s over %d runs\n", mc, runs);
    std::printf("player (--headless --frames 0) median %.3f s; cp -r + rm -r median %.3f s\n", mp, mcr);
    if (!earlier.empty())
        std::printf("earlier player median %.3f s; its ratio to cp -r + rm -r %.3f; this player / earlier %.3f\n",
                    median(tearlier), median(tearlier) / mcr, mp / median(tearlier));
    std::printf("unpack / cp -r ratio %.3f (goal at most 1.05)\n", mu / mc);
    std::printf("player / (cp -r + rm -r) ratio %.3f (goal at most 1.05)\n", mp / mcr);
    return 0;
}
