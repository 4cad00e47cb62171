// Script commands for NPCs: walking, facing, placing, frames, finding them by
// definition and by place, creating and removing them, and reading and
// changing their definitions and extra values.
#include "script/scriptcore.h"
#include "state/gamestate.h"
#include "util/arith.h"
#include "util/debuglog.h"
#include "world/cmdargs.h"
#include "world/npc.h"
#include "world/party.h"

#include <algorithm>
#include <cstdlib>

int npcinstanceref(int32_t ref)
{
    if (ref < 0) {
        if (ref < -npcinstances) return -1;
        const int n = -1 - ref;
        return npcs[static_cast<size_t>(n)].id != 0 ? n : -1;
    }
    if (ref >= npcdefcount) return -1;
    for (int n = 0; n < npcinstances; ++n)
        if (npcs[static_cast<size_t>(n)].id == ref + 1) return n;
    return -1;
}

namespace {

NpcInstance* resolve(int32_t ref, const char* what)
{
    const int n = npcinstanceref(ref);
    if (n >= 0) return &npcs[static_cast<size_t>(n)];
    debuglog(std::string(what) + ": NPC reference " + std::to_string(ref) + " names no NPC");
    return nullptr;
}

bool validdef(int32_t d, const char* what)
{
    if (d >= 0 && d < npcdefcount) return true;
    debuglog(std::string(what) + ": NPC definition " + std::to_string(d) + " out of range");
    return false;
}

int32_t facingof(int32_t v) { return static_cast<int32_t>(std::llabs(static_cast<long long>(v)) % 4); }

// Does the wall test let a one-tile step in direction d start from tile (tx, ty)?
bool canstep(int tx, int ty, int d)
{
    int32_t sx = 0, sy = 0;
    startwalk(sx, sy, d, 1);
    return !wallcheck(tx, ty, sx, sy, false);
}

bool visible(const NpcInstance& c) { return c.id > 0; }

// The n-th visible instance for which test holds (n = -1: how many there are).
template <typename F> int32_t nthvisible(int32_t n, F test)
{
    int32_t count = 0;
    for (int i = 0; i < npcinstances; ++i) {
        const NpcInstance& c = npcs[static_cast<size_t>(i)];
        if (!visible(c) || !test(c)) continue;
        if (count == n) return npcref(i);
        ++count;
    }
    return n == -1 ? count : 0;
}

// A definition named directly (0..35) or through an instance (anything else).
int defofarg(int32_t a, const char* what)
{
    if (a >= 0 && a < npcdefcount) return a;
    const NpcInstance* c = resolve(a, what);
    if (!c) return -1;
    const int d = std::abs(c->id) - 1;
    return validdef(d, what) ? d : -1;
}

bool npccommands(int32_t id)
{
    const int32_t a = cmdarg(0), b = cmdarg(1), c = cmdarg(2), d = cmdarg(3);
    switch (id) {
    case cmd::walknpc:
        if (b < 0 || b > 3) {
            debuglog("walknpc: direction " + std::to_string(b) + " out of range");
        } else if (NpcInstance* n = resolve(a, "walknpc")) {
            n->facing = b;
            startwalk(n->stepx, n->stepy, b, c);
        }
        return true;
    case cmd::setnpcdirection:
        if (NpcInstance* n = resolve(a, "setnpcdirection")) n->facing = facingof(b);
        return true;
    case cmd::npcdirection:
        if (NpcInstance* n = resolve(a, "npcdirection")) resultregister = n->facing;
        return true;
    case cmd::npcx:
        if (NpcInstance* n = resolve(a, "npcx")) resultregister = n->x / 20;
        return true;
    case cmd::npcy:
        if (NpcInstance* n = resolve(a, "npcy")) resultregister = n->y / 20;
        return true;
    case cmd::npcpixelx:
        if (NpcInstance* n = resolve(a, "npcpixelx")) resultregister = n->x;
        return true;
    case cmd::npcpixely:
        if (NpcInstance* n = resolve(a, "npcpixely")) resultregister = n->y;
        return true;
    case cmd::setnpcposition:
        if (NpcInstance* n = resolve(a, "setnpcposition")) {
            n->x = clamp32(static_cast<int64_t>(b) * 20);
            n->y = clamp32(static_cast<int64_t>(c) * 20);
        }
        return true;
    case cmd::putnpc:
        if (NpcInstance* n = resolve(a, "putnpc")) {
            n->x = b;
            n->y = c;
        }
        return true;
    case cmd::setnpcframe:
        if (NpcInstance* n = resolve(a, "setnpcframe")) n->walk = std::clamp(b, 0, 1) * 2;
        return true;
    case cmd::npcframe:
        if (NpcInstance* n = resolve(a, "npcframe")) resultregister = n->walk / 2;
        return true;
    case cmd::npciswalking:
        if (NpcInstance* n = resolve(a, "npciswalking")) resultregister = (n->stepx != 0 || n->stepy != 0) ? 1 : 0;
        return true;
    case cmd::npcatrest:
        if (NpcInstance* n = resolve(a, "npcatrest")) resultregister = (n->stepx == 0 && n->stepy == 0) ? 1 : 0;
        return true;
    case cmd::checknpcwall:
        if (b < 0 || b > 3) debuglog("checknpcwall: direction " + std::to_string(b) + " out of range");
        else if (NpcInstance* n = resolve(a, "checknpcwall")) resultregister = canstep(floordiv20(n->x), floordiv20(n->y), b) ? 1 : 0;
        return true;
    case cmd::npcreference:
        if (validdef(a, "npcreference")) resultregister = nthvisible(std::max(b, 0), [&](const NpcInstance& n) { return n.id == a + 1; });
        return true;
    case cmd::npcattile:
        resultregister = nthvisible(c, [&](const NpcInstance& n) { return n.x / 20 == a && n.y / 20 == b; });
        return true;
    case cmd::npcatpixel:
        resultregister = nthvisible(c, [&](const NpcInstance& n) {
            return a >= n.x && static_cast<int64_t>(a) < static_cast<int64_t>(n.x) + 20 && b >= n.y &&
                   static_cast<int64_t>(b) < static_cast<int64_t>(n.y) + 20;
        });
        return true;
    case cmd::getnpcid:
        resultregister = -1;
        if (NpcInstance* n = resolve(a, "getnpcid")) resultregister = std::abs(n->id) - 1;
        return true;
    case cmd::npccount:
        if (validdef(a, "npccount")) resultregister = nthvisible(-1, [&](const NpcInstance& n) { return n.id == a + 1; });
        return true;
    case cmd::changenpcid:
        if (!validdef(b, "changenpcid")) return true;
        if (NpcInstance* n = resolve(a, "changenpcid")) n->id = n->id < 0 ? -(b + 1) : b + 1;
        return true;
    case cmd::createnpc:
        if (!validdef(a, "createnpc")) return true;
        for (int i = npcinstances - 1; i >= 0; --i) {
            NpcInstance& n = npcs[static_cast<size_t>(i)];
            if (n.id > 0) continue;
            n = NpcInstance{};
            n.x = clamp32(static_cast<int64_t>(b) * 20);
            n.y = clamp32(static_cast<int64_t>(c) * 20);
            n.id = a + 1;
            n.facing = facingof(d);
            resultregister = npcref(i);
            return true;
        }
        debuglog("createnpc: every NPC slot is in use");
        return true;
    case cmd::destroynpc:
        if (NpcInstance* n = resolve(a, "destroynpc")) *n = NpcInstance{};
        return true;
    case cmd::readnpc: {
        const int def = defofarg(a, "readnpc");
        if (def >= 0) resultregister = getnpcfield(def, b);
        return true;
    }
    case cmd::alternpc: {
        const int def = a < 0 ? defofarg(a, "alternpc") : (validdef(a, "alternpc") ? a : -1);
        if (def < 0) return true;
        setnpcfield(def, b, c);
        if (b == npcword::picture || b == npcword::palette) loadnpcsprites();
        return true;
    }
    case cmd::getnpcextra:
        if (NpcInstance* n = resolve(a, "getnpcextra")) resultregister = (b & 1) ? n->extra1 : n->extra2;
        return true;
    case cmd::setnpcextra:
        if (NpcInstance* n = resolve(a, "setnpcextra")) ((b & 1) ? n->extra1 : n->extra2) = c;
        return true;
    default: return false;
    }
}

CommandGroup reg(10, npccommands);

} // namespace
