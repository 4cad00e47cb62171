/*
 * Turns a GameFixture into lumps and writes them as one archive or as loose files. lumps() builds
 * a new set from the current fields on each call, and rpgbytes, writerpg and writefolder all go
 * through it, so they share one set of rules. TempDir supplies a directory for such output and
 * removes it in its destructor. The file helpers handle whole files and throw when one cannot be
 * opened.
 */
#include "gamefixture.h"

#include "archivewriter.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

void GameFixture::setgen(int word, int32_t value)
{
    // Checked before the casts, since a negative number would turn into a huge size_t.
    if (word < 0) throw std::invalid_argument("general-data word " + std::to_string(word));
    if (gen.size() <= static_cast<size_t>(word)) gen.resize(static_cast<size_t>(word) + 1, 0);
    gen[static_cast<size_t>(word)] = value;
}

void GameFixture::addlump(const std::string& name, Bytes data) { extra.add(name, std::move(data)); }

// The name is fixed at this call, so set archinym first; a later change does not rename the lump.
void GameFixture::addgamelump(const std::string& ext, Bytes data) { extra.add(archinym + "." + ext, std::move(data)); }

LumpSet GameFixture::lumps() const
{
    LumpSet set;
    if (!archinym.empty()) {
        const std::string line = archinym + "\r\n";
        set.add("archinym.lmp", Bytes(line.begin(), line.end()));
    }
    if (!title.empty() || !about.empty()) set.add("browse.txt", browselump(title, about));
    // With an empty archinym the lump is called "game.gen".
    if (withgen) set.add((archinym.empty() ? std::string("game") : archinym) + ".gen", generaldatalump(gen));
    // Added last so that these lumps can win over the generated ones.
    for (const auto& [name, data] : extra.lumps) set.add(name, data);
    return set;
}

Bytes GameFixture::rpgbytes() const { return archivebytes(lumps()); }

void GameFixture::writerpg(const std::filesystem::path& path) const { writearchivefile(lumps(), path); }

void GameFixture::writefolder(const std::filesystem::path& dir) const
{
    std::filesystem::create_directories(dir);
    for (const auto& [name, data] : lumps().lumps) writefilebytes(dir / name, data);
}

TempDir::TempDir(bool enter)
{
    std::string tmpl = (std::filesystem::temp_directory_path() / "vdtest.XXXXXX").string();
    // mkdtemp replaces the X characters in place, which is why tmpl is a writable string and
    // becomes the path.
    if (!::mkdtemp(tmpl.data())) throw std::runtime_error("cannot make a temporary directory");
    path = tmpl;
    if (enter) {
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(path);
    }
}

TempDir::~TempDir()
{
    // The error_code overloads keep the destructor from throwing. The old directory is restored
    // first, so the process is not inside the tree being removed.
    std::error_code ec;
    if (!previous_.empty()) std::filesystem::current_path(previous_, ec);
    std::filesystem::remove_all(path, ec);
}

Bytes readfilebytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writefilebytes(const std::filesystem::path& path, const Bytes& data)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot write " + path.string());
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}
