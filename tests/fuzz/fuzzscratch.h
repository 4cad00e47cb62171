// Scratch space and shared rules for the fuzz targets (see README.md here):
// a bounded debug log, one scratch game directory per process that is
// emptied before every input, the reset of the process state between
// inputs, and the splitting of one input into several files.
#pragma once

#include "gfx/replay.h"
#include "state/gamestate.h"
#include "state/runopts.h"
#include "state/session.h"
#include "script/scriptengine.h"
#include "world/walkabout.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <unistd.h>

namespace fuzzscratch {

// ---------------------------------------------------------------- the log
// fuzzenv.cpp sends the debug log here for every target: the last lines are
// kept in memory, each cut to a short length, so that a run of millions of
// inputs neither grows a file nor slows down. A target may read them.
constexpr std::size_t keptloglines = 32, keptloglength = 200;
inline std::deque<std::string>& loglines()
{
    static std::deque<std::string> lines;
    return lines;
}
inline void keeplogline(const std::string& line)
{
    auto& lines = loglines();
    if (lines.size() >= keptloglines) lines.pop_front();
    lines.emplace_back(line, 0, keptloglength);
}

// Kept for targets written before the log had a sink: with the sink in place
// there is no log file to cut back, so it does nothing.
inline void restoredebuglog() {}

// ---------------------------------------------------------------- directories
// Where scratch directories go: memory (/dev/shm) when the machine has it,
// since every input writes and reads its files there, else the temporary
// directory.
inline std::filesystem::path scratchroot()
{
    std::error_code ec;
    const std::filesystem::path shm = "/dev/shm";
    if (std::filesystem::is_directory(shm, ec) && ::access(shm.c_str(), W_OK | X_OK) == 0) return shm;
    return std::filesystem::temp_directory_path();
}

// A private scratch directory made on first use and removed with
// everything in it when the run ends.
struct Dir {
    std::filesystem::path path;
    explicit Dir(const char* prefix)
    {
        std::string t = (scratchroot() / (std::string(prefix) + ".XXXXXX")).string();
        if (!::mkdtemp(t.data())) std::abort();
        path = t;
    }
    Dir(const Dir&) = delete;
    Dir& operator=(const Dir&) = delete;
    ~Dir()
    {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    // Removes everything inside, keeping the directory.
    void empty() const
    {
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(path, ec)) std::filesystem::remove_all(e.path(), ec);
    }
};

inline void writefile(const std::filesystem::path& p, std::string_view bytes)
{
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// ---------------------------------------------------------------- the game
// The scratch game directory of this process: the session points its working
// directory, archinym "fz", game path and save file there, so lumps are read
// from real files by the same paths the player uses.
struct Game {
    Dir dir{"vdfuzzgame"};
    void lump(const std::string& ext, std::string_view bytes) const { writefile(dir.path / ("fz." + ext), bytes); }
    void file(const std::string& name, std::string_view bytes) const { writefile(dir.path / name, bytes); }
};

// Process state back to a new process's, the scratch game directory emptied
// and the session pointed at it. Call first in every input. The game path
// changes with each input, so that caches keyed on the game (script names)
// start empty as they do in a new game.
inline const Game& newgame()
{
    static const Game game;
    static unsigned long serial = 0;
    game.dir.empty();
    clearscriptengine();
    allocatestate();
    resetwalkabout();
    session.workingdir = game.dir.path.string();
    session.archinym = "fz";
    session.gamebase = session.workingdir + "/fz";
    session.gamepath = session.workingdir + "/fz" + std::to_string(++serial) + ".rpg";
    // Start-up always names a save file beside the game; without one a save
    // would fail at its last step, after writing its bytes in the current
    // directory (a fuzz worker's log directory, on disk).
    session.savefile = session.workingdir + "/fz.sav";
    loglines().clear();
    return game;
}

// ---------------------------------------------------------------- keys
// Screens that wait for keys read them frame by frame from an input log:
// this writes the log as keys.log in the scratch game and starts its replay
// from the first frame, with the run options of a new process otherwise.
inline void replaykeys(const Game& game, const std::string& log)
{
    game.file("keys.log", log);
    stopinputlog();
    runopts = RunOptions{};
    runopts.replay = (game.dir.path / "keys.log").string();
    std::string why;
    if (!startinputlog(&why)) std::abort();
    resetframecount();
}

// Ends the replay and puts the run options back, at the end of an input.
inline void stopkeys()
{
    stopinputlog();
    runopts = RunOptions{};
}

// The same reset at the end of an input, so that an input frees what it
// allocated into the process state: libFuzzer runs an input again under the
// leak checker whenever it ends with more blocks allocated than freed, which
// state kept from one input to the start of the next makes nearly every
// other input do.
inline void endinput()
{
    clearscriptengine();
    allocatestate();
    resetwalkabout();
    loglines().clear();
}
// endinput() when it goes out of scope: made just after newgame(), it ends
// every way out of an input.
struct EndOfInput {
    EndOfInput() = default;
    EndOfInput(const EndOfInput&) = delete;
    EndOfInput& operator=(const EndOfInput&) = delete;
    ~EndOfInput() { endinput(); }
};

// ---------------------------------------------------------------- inputs
// One input holds several files one after another, each ended by this word
// (which every target's dictionary holds). Missing parts are empty.
constexpr std::string_view cutword = "--vd8<--";

inline std::vector<std::string_view> split(const uint8_t* data, std::size_t size, std::size_t parts)
{
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> out;
    while (out.size() + 1 < parts) {
        std::size_t at = rest.find(cutword);
        if (at == std::string_view::npos) break;
        out.push_back(rest.substr(0, at));
        rest.remove_prefix(at + cutword.size());
    }
    out.push_back(rest);
    out.resize(parts);
    return out;
}

// Little-endian 16-bit words of a part, for parameters: past its end reads 0.
struct Words {
    std::string_view bytes;
    std::size_t at = 0;
    int32_t next()
    {
        if (at + 2 > bytes.size()) {
            at = bytes.size();
            return 0;
        }
        int32_t v = static_cast<int16_t>(static_cast<uint8_t>(bytes[at]) | (static_cast<uint8_t>(bytes[at + 1]) << 8));
        at += 2;
        return v;
    }
    int byte()
    {
        if (at >= bytes.size()) return 0;
        return static_cast<uint8_t>(bytes[at++]);
    }
};

} // namespace fuzzscratch
