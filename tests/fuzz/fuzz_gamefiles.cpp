// The small readers of a game's files, each on real bytes in the scratch game
// directory: the first parameter byte picks which file the second part is.
//   0 a sprite set (".pt0" to ".pt6") staged through the record loader's page
//     branch, its frames grabbed and drawn;
//   1 formation sets (".efs"), their frequencies asked as the encounters do;
//   2 tag names (".tmn") as the tag watch shows them;
//   3 "archinym.lmp", then the general data read by the name it gives;
//   4 "browse.txt", both of its records and the window title from it.
// Parts: parameters, the file.
#include "state/gamestate.h"
#include "core/startup.h"
#include "data/archive.h"
#include "data/gendata.h"
#include "data/spriteset.h"
#include "gfx/sprite.h"
#include "script/scriptcore.h"
#include "world/worlddeps.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzzmemdir.h"
#include "fuzz/fuzzscratch.h"

namespace {

void spriteset(fuzzscratch::Words& p)
{
    const int type = p.byte() % (spritekindcount + 1);   // one past the last is refused
    const int set = p.next(), page = 2 + (p.byte() & 1), row = p.next();
    const int first = p.byte() % 10 - 1, count = p.byte() % 10;
    std::array<int32_t, 5000> buffer{};
    const int cap = static_cast<int>(buffer.size());
    const int end = loadspriteframes(buffer.data(), cap, 0, type, set, first, count, page, row);
    if (end < 0 || end > cap) std::abort();
    std::array<int32_t, 16> pal{};
    for (int s = 0; s < end && type < spritekindcount; s += spritekinds[type].bufferwords())
        drawsprite(buffer.data(), cap, s, pal.data(), 16, 0, p.next() % 400, p.next() % 300, 0, false);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto& game = fuzzscratch::newgame();
    auto parts = fuzzscratch::split(data, size, 2);
    fuzzscratch::Words p{parts[0]};
    const int kind = p.byte() % 5;
    switch (kind) {
    case 0: {
        fuzzscratch::Words q = p;
        game.lump("pt" + std::to_string(q.byte() % spritekindcount), parts[1]);
        spriteset(p);
        break;
    }
    case 1:
        game.lump("efs", parts[1]);
        loadformationsets();
        for (int set = -1; set <= 256; ++set) (void)formationfrequency(set);
        break;
    case 2:
        game.lump("tmn", parts[1]);
        for (int i = 0; i < 4; ++i) (void)tagname(p.next());
        break;
    case 3: {
        game.file("archinym.lmp", parts[1]);
        setarchinym();
        // Whatever the lump says, the name stays one file inside the working directory.
        const std::string base = session.workingdir + "/";
        if (session.gamebase.compare(0, base.size(), base) != 0 ||
            session.gamebase.find('/', base.size()) != std::string::npos || session.archinym.size() > 8)
            std::abort();
        game.lump("gen", parts[1]);
        game.file(session.archinym + ".gen", parts[1]);
        loadgeneraldata();
        break;
    }
    case 4: {
        game.file("browse.txt", parts[1]);
        for (int record = 0; record < 2; ++record)
            if (readbrowsetitle(workfile("browse.txt"), record).size() > 38) std::abort();
        (void)gamedisplaytitle();
        break;
    }
    }
    return 0;
}
