// Map lumps of any shape: the first byte picks which loader reads the rest
// as its lump; the loaders must never read or write out of bounds.
#include "state/gamestate.h"
#include "world/map.h"
#include "world/mapfiles.h"
#include "world/tileanim.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = false;
    static std::string path;
    if (!ready) {
        allocatestate();
        gen[genword::version] = 6;
        path = (std::filesystem::temp_directory_path() / ("vdfuzzmap_" + std::to_string(getpid()))).string();
        ready = true;
    }
    if (size == 0) return 0;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data + 1, 1, size - 1, f);
    std::fclose(f);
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
    // The same bytes as a tile animation program.
    for (size_t i = 0; i < 40 && i + 1 < size; ++i) tileanimdefs[i] = static_cast<int8_t>(data[1 + i]) * 300;
    for (int n = 0; n < 4; ++n) animatetiles();
    std::remove(path.c_str());
    return 0;
}
