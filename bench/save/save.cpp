// Saving and loading a full slot against plain file work on the same 60,000
// bytes in the same run, alternating, 1,000 times each: a save (the whole
// file written into the flushed spare beside it, swapped in, the directory
// flushed) against writing the bytes and flushing them; a load (read, checked, put
// into the game) against reading the bytes. Medians per operation and the
// ratios are printed last.
#include "gamefixture.h"
#include "save/savegame.h"
#include "state/gamestate.h"
#include "state/session.h"
#include "world/walkabout.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

using Clock = std::chrono::steady_clock;

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double since(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

void plainwrite(const std::string& path, const std::vector<uint8_t>& bytes)
{
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) || ::fsync(fd) != 0)
        std::abort();
    ::close(fd);
}

void plainread(const std::string& path, std::vector<uint8_t>& bytes)
{
    int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0 || ::read(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::abort();
    ::close(fd);
}

// A game with something in every part of a slot.
void fillstate()
{
    walk.currentmap = 0;
    gold = 123456789;
    for (int i = 0; i < npcinstances; ++i) npcs[static_cast<size_t>(i)] = NpcInstance{20 * i, 40, 0, 0, 1 + i % 36, i & 3, 0};
    for (size_t s = 0; s < partysize; ++s) {
        partyslots[s] = 1 + static_cast<int>(s) % 60;
        heronames[s] = "Hero number " + std::to_string(s);
        heroexp[s] = {123456, 999999};
        for (auto& v : herostats[s].cur) v = 500;
    }
    for (int i = 0; i < inventorysize; ++i) inventory[static_cast<size_t>(i)] = InventorySlot{1, i % 250, 99, "Potion  \x01" "99"};
    for (size_t g = 0; g < globals.size(); ++g) globals[g] = static_cast<int32_t>(g * 100003);
    for (auto& shop : shopstock) shop.fill(7);
}

} // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(10, std::atoi(argv[1])) : 1000;
    TempDir dir;
    GameFixture game;
    game.writefolder(dir.path);
    allocatestate();
    session.workingdir = dir.path.string();
    session.archinym = "test";
    session.gamebase = (dir / "test").string();
    session.savefile = (dir / "test.sav").string();
    fillstate();
    if (!savegame(0)) return 1;
    const std::string plain = (dir / "plain.bin").string();
    std::vector<uint8_t> bytes = readfilebytes(session.savefile);
    plainwrite(plain, bytes);

    std::vector<double> save, write, load, read;
    for (int i = 0; i < runs; ++i) {
        auto t = Clock::now();
        if (!savegame(0)) return 1;
        save.push_back(since(t));
        t = Clock::now();
        plainwrite(plain, bytes);
        write.push_back(since(t));
        t = Clock::now();
        if (!loadgame(0)) return 1;
        load.push_back(since(t));
        t = Clock::now();
        plainread(plain, bytes);
        read.push_back(since(t));
    }
    const double ms = median(save), mw = median(write), ml = median(load), mr = median(read);
    std::printf("save (whole file, flushed, swapped in, directory flushed): median %.3f ms\n", ms);
    std::printf("plain write + fsync of %zu bytes:                          median %.3f ms\n", bytes.size(), mw);
    std::printf("load (read, checked, into the game):                       median %.3f ms\n", ml);
    std::printf("plain read of %zu bytes:                                   median %.3f ms\n", bytes.size(), mr);
    std::printf("save / plain write: %.2f (goal at most 1.2); load: %.3f ms (goal under 0.5), load / plain read: %.1f\n",
                ms / mw, ml, ml / mr);
    return 0;
}
