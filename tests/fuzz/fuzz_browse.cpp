// browse.txt records as the file browser reads them: from bytes, from a game
// folder's file and from an archive's lump, which must all agree.
#include "data/browsetext.h"

#include "fuzz/fuzzmemdir.h"
#include "fuzz/fuzzscratch.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

namespace {

void check(const BrowseText& t)
{
    if (t.title.size() > 38 || t.about.size() > 38) __builtin_trap();
    if (t.title.find('\0') != std::string::npos || t.about.find('\0') != std::string::npos) __builtin_trap();
}

bool same(const BrowseText& a, const BrowseText& b)
{
    return a.present == b.present && a.title == b.title && a.about == b.about;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static fuzzscratch::Dir dir("vdfuzz-browse");
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const BrowseText parsed = parsebrowsetext(bytes);
    check(parsed);

    // Only the two records count: what follows them changes nothing.
    const BrowseText head = parsebrowsetext(bytes.substr(0, 80));
    if (!same(parsed, head)) __builtin_trap();

    const std::string folder = (dir.path / "game.rpgdir").string();
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/browse.txt", std::ios::binary | std::ios::trunc) << bytes;
    if (!same(gamebrowsetext(folder, true), parsed)) __builtin_trap();

    // The same bytes as the browse.txt lump of an archive (name, 0, the size
    // as two 16-bit halves high half first, the data), after another lump.
    const std::string archive = (dir.path / "game.rpg").string();
    {
        std::ofstream out(archive, std::ios::binary | std::ios::trunc);
        auto lump = [&](const std::string& name, const std::string& body) {
            const uint32_t n = static_cast<uint32_t>(body.size());
            const char sz[4] = {static_cast<char>((n >> 16) & 255), static_cast<char>((n >> 24) & 255),
                                static_cast<char>(n & 255), static_cast<char>((n >> 8) & 255)};
            out << name << '\0';
            out.write(sz, 4);
            out << body;
        };
        lump("archinym.lmp", "game\r\n");
        lump("browse.txt", bytes);
    }
    if (!same(gamebrowsetext(archive, false), parsed)) __builtin_trap();
    return 0;
}
