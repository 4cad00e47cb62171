// Map lumps of any shape: the first byte picks which loader reads the rest
// as its lump; the loaders must never read or write out of bounds.
#include "state/gamestate.h"
#include "world/map.h"
#include "world/mapfiles.h"
#include "world/tileanim.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzzmemdir.h"
#include "fuzz/fuzzscratch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto& game = fuzzscratch::newgame();
    gen[genword::version] = 6;
    if (size == 0) return 0;
    const std::string path = (game.dir.path / "lump").string();
    game.file("lump", std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    DoorLinks links;
    switch (data[0] % 8) {
    case 0: loadtilemapfile(path); break;
    case 1: loadpassmapfile(path, "missing", "corrupt"); break;
    case 2: loadnpclocationsfile(path); break;
    case 3: loadnpcdefsfile(path); break;
    case 4: loaddoorsfile(path, data[0] >> 3); break;
    case 5: loaddoorlinksfile(path, links); break;
    case 6: (void)mapnamefile(path, data[0] >> 3); break;
    case 7:
        if (openfoemapfile(path))
            for (int y = -1; y <= maptiles[1]; y += 3)
                for (int x = -1; x <= maptiles[0]; x += 5) (void)foemapset(x, y);
        closefoemap();
        break;
    }
    // The same bytes as the words of a tile animation record, run from the
    // start of its patterns as a newly loaded map does.
    tileanimdefs.fill(0);
    for (auto& field : tileanimstate) field.fill(0);
    for (size_t i = 0; i < 40 && 2 * i + 2 < size; ++i)
        tileanimdefs[i] = static_cast<int16_t>(data[1 + 2 * i] | data[2 + 2 * i] << 8);
    for (int n = 0; n < 16; ++n) animatetiles();
    return 0;
}
