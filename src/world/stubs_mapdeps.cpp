// PLACEHOLDER: stand-ins for the drawing and NPC operations the map loaders
// call, until those parts are merged. Delete when gfx/ and world/ provide them.
#include "gfx/video.h"
#include "world/mapdeps.h"

#include <algorithm>

namespace mapdepsstub {
int outside = -1, anim1 = 0, anim2 = 0;
}

void setoutside(int mode) { mapdepsstub::outside = mode; }
void setanim(int a1, int a2)
{
    mapdepsstub::anim1 = a1;
    mapdepsstub::anim2 = a2;
}
void grabsprite(int32_t* buffer, int cap, int s, int x, int y, int w, int h, int page)
{
    if (s < 0 || s + 1 >= cap || w < 0 || h < 0) return;
    buffer[s] = w;
    buffer[s + 1] = h;
    const Page& p = vpage(page);
    long start = static_cast<long>(y) * pagewidth + x;
    long bytes = (static_cast<long>(w) * h + 1) / 2;
    for (long b = 0; b < bytes; ++b) {
        long e = s + 2 + b / 2;
        if (e >= cap) break;
        long at = start + b;
        int v = (at >= 0 && at < pagebytes) ? p[static_cast<size_t>(at)] : 0;
        if (b % 2 == 0) buffer[e] = v << 8;
        else buffer[e] |= v;
    }
}
void refreshnpcvisibility() {}
