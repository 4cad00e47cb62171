/*
 * Works out in one line of text why a game cannot be played, where an empty string means that it
 * can. A located game goes to the folder check or the archive check, and both come down to whether
 * general data named after the archinym is present. When nothing was located, the first non-empty
 * argument is explained instead. The file browser uses the same two checks and shortens their
 * answer.
 */
#include "core/gamecheck.h"

#include "data/archive.h"
#include "util/fileutil.h"

#include <fstream>
#include <sys/stat.h>

namespace {

// Why an argument that located nothing was passed over.
std::string passedover(const std::string& arg, const std::string& cwd)
{
    // A relative argument is taken from cwd: "games/a" in "/tmp" becomes "/tmp/games/a". The
    // argument must not be empty, which gameproblem sees to.
    std::string path = arg[0] == '/' ? arg : cwd + "/" + arg;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return arg + ": no such file or folder";
    if (S_ISDIR(st.st_mode)) return arg + ": a folder with no game in it (it has no archinym.lmp)";
    if (!S_ISREG(st.st_mode)) return arg + ": not a file or a folder";
    return arg + ": not a game archive (a game's file name ends in .rpg)";
}

std::string readlump(const std::string& archive, const ArchiveIndex::Lump& lump, size_t most)
{
    std::ifstream in(archive, std::ios::binary);
    std::string data(std::min<size_t>(lump.size, most), '\0');
    in.seekg(lump.offset);
    in.read(data.data(), static_cast<std::streamsize>(data.size()));
    // Cut to what was really read, so a truncated archive gives a shorter text and not one padded
    // with zero bytes.
    data.resize(static_cast<size_t>(in.gcount()));
    return data;
}

std::string archiveproblem(const std::string& path)
{
    ArchiveIndex index = indexarchive(path);
    if (index.complete.empty()) {
        std::string why = index.problem.empty() ? "it is empty" : index.problem;
        return path + ": not a game archive (" + why + ")";
    }
    const ArchiveIndex::Lump* namelump = nullptr;
    // There is no break, so the last of several lumps with this name is used.
    for (const auto& l : index.complete)
        if (l.name == "archinym.lmp") namelump = &l;
    std::string text;
    if (namelump) text = readlump(path, *namelump, 256);
    const std::string gen = archinymof(namelump ? &text : nullptr, path) + ".gen";
    for (const auto& l : index.complete)
        if (l.name == gen) return {};
    std::string why = "it has no general data (" + gen + ")";
    if (!index.problem.empty()) why += "; " + index.problem;
    return path + ": not a game archive that can be played: " + why;
}

std::string folderproblem(const std::string& folder)
{
    std::ifstream in(folder + "/archinym.lmp", std::ios::binary);
    std::string text;
    if (in) std::getline(in, text);
    // The stream is tested after getline, so an empty archinym.lmp counts as a missing one.
    const std::string gen = archinymof(in ? &text : nullptr, folder) + ".gen";
    if (isfile(folder + "/" + gen)) return {};
    return folder + ": not a game folder that can be played: it has no general data (" + gen + ")";
}

} // namespace

std::string gameproblem(const std::vector<std::string>& args, const std::string& cwd, const GameLocation& where)
{
    if (where.found) return where.foldermode ? folderproblem(where.gamepath) : archiveproblem(where.gamepath);
    // Every argument was passed over: the first is the one the person meant.
    for (const std::string& a : args)
        if (!a.empty()) return passedover(a, cwd);
    return {};
}

std::string chosengameproblem(const std::string& path)
{
    if (isdir(path)) return folderproblem(path).empty() ? std::string() : "No game data in this folder";
    std::string problem = archiveproblem(path);
    if (problem.empty()) return {};
    // The choice rests on the words "general data" in archiveproblem's message; rewording that
    // message changes the reason shown here.
    return problem.find("general data") != std::string::npos ? "No general data in this game" : "Not a game archive";
}
