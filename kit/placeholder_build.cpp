// PLACEHOLDER: replaced by the real game builder.
#include "kitcommands.h"
#include <fstream>
static int run(const std::vector<std::string>& a)
{
    if (a.size() < 3) return 2;
    std::ofstream(a[2], std::ios::binary);
    return 0;
}
static KitCommand reg("build", "build DIR -o GAME.rpg", "build a game archive", run);
