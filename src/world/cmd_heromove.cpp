// Script commands that move the walking heroes: walking by tiles, facing,
// positions in tiles and pixels, height, speed, walking frame, and the wall
// test. Active hero h leads trail entries 5h to 5h + 4.
#include "script/scriptcore.h"
#include "state/gamestate.h"
#include "util/arith.h"
#include "util/debuglog.h"
#include "world/cmdargs.h"
#include "world/party.h"

#include <algorithm>
#include <cstdlib>

namespace {

bool validhero(int32_t h, const char* what)
{
    if (h >= 0 && h <= 3) return true;
    debuglog(std::string(what) + ": hero " + std::to_string(h) + " out of range");
    return false;
}

size_t lead(int32_t h) { return static_cast<size_t>(5 * h); }
size_t hs(int32_t h) { return static_cast<size_t>(h); }

bool heromovecommands(int32_t id)
{
    const int32_t a = cmdarg(0), b = cmdarg(1), c = cmdarg(2);
    switch (id) {
    case cmd::walkhero:
        if (!validhero(a, "walkhero")) return true;
        if (b < 0 || b > 3) {
            debuglog("walkhero: direction " + std::to_string(b) + " out of range");
            return true;
        }
        traildir[lead(a)] = b;
        startwalk(stepx[hs(a)], stepy[hs(a)], b, c);
        return true;
    case cmd::setherodirection:
        if (validhero(a, "setherodirection")) traildir[lead(a)] = static_cast<int32_t>(std::llabs(static_cast<long long>(b)) % 4);
        return true;
    case cmd::herodirection:
        if (validhero(a, "herodirection")) resultregister = traildir[lead(a)];
        return true;
    case cmd::herox:
        if (validhero(a, "herox")) resultregister = trailx[lead(a)] / 20;
        return true;
    case cmd::heroy:
        if (validhero(a, "heroy")) resultregister = traily[lead(a)] / 20;
        return true;
    case cmd::heropixelx:
        if (validhero(a, "heropixelx")) resultregister = trailx[lead(a)];
        return true;
    case cmd::heropixely:
        if (validhero(a, "heropixely")) resultregister = traily[lead(a)];
        return true;
    case cmd::setheroposition:
        if (!validhero(a, "setheroposition")) return true;
        // The last hero's run would reach past the 16 entries: those land on 15.
        for (int k = 0; k < 5; ++k) {
            const size_t e = std::min<size_t>(lead(a) + static_cast<size_t>(k), 15);
            trailx[e] = clamp32(static_cast<int64_t>(b) * 20);
            traily[e] = clamp32(static_cast<int64_t>(c) * 20);
        }
        return true;
    case cmd::puthero:
        if (validhero(a, "puthero")) {
            trailx[lead(a)] = b;
            traily[lead(a)] = c;
        }
        return true;
    case cmd::setheroz: trailz[lead(std::clamp(a, 0, 3))] = b; return true;
    case cmd::setherospeed:
        if (validhero(a, "setherospeed")) walkspeed[hs(a)] = std::clamp(b, 0, 20);
        return true;
    case cmd::setheroframe:
        if (validhero(a, "setheroframe")) walkframe[hs(a)] = std::clamp(b, 0, 1) * 2;
        return true;
    case cmd::heroframe:
        if (validhero(a, "heroframe")) resultregister = walkframe[hs(a)] / 2;
        return true;
    case cmd::heroiswalking:
        if (validhero(a, "heroiswalking")) resultregister = (stepx[hs(a)] != 0 || stepy[hs(a)] != 0) ? 1 : 0;
        return true;
    case cmd::checkherowall:
        if (!validhero(a, "checkherowall")) return true;
        if (b < 0 || b > 3) {
            debuglog("checkherowall: direction " + std::to_string(b) + " out of range");
            return true;
        }
        {
            int32_t sx = 0, sy = 0;
            startwalk(sx, sy, b, 1);
            resultregister = wallcheck(floordiv20(trailx[lead(a)]), floordiv20(traily[lead(a)]), sx, sy, false) ? 0 : 1;
        }
        return true;
    default: return false;
    }
}

CommandGroup reg(12, heromovecommands);

} // namespace
