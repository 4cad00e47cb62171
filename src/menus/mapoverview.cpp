// The map overview: layer 0 of the map in miniature with the leader's place
// blinking on it.
#include "menus/menus.h"

#include "gfx/input.h"
#include "gfx/tilemap.h"
#include "gfx/video.h"
#include "menus/menucommon.h"
#include "state/random.h"
#include "ui/screen.h"
#include "ui/widgets.h"
#include "world/map.h"

#include <cmath>

// Pixels per map cell. The scales from 2 up keep the miniature within 320 by 200: 105 by 65 cells
// at 3 pixels make 315 by 195.
int overviewscale(int w, int h)
{
    if (w < 64 && h < 40) return 5;
    if (w < 80 && h < 50) return 4;
    if (w <= 105 && h <= 65) return 3;
    if (w < 160 && h < 100) return 2;
    return 1;
}

namespace {

// The tile a cell shows, as the map shows it before animation offsets.
int plaintile(int u)
{
    // Numbers from 208 on count from tileanimdefs[20], those from 160 to 207 from tileanimdefs[0]:
    // 210 becomes tileanimdefs[20] + 2. What still falls outside 0 to 159 shows tile 0.
    if (u >= 208) u = u - 208 + tileanimdefs[20];
    if (u >= 160) u = u - 160 + tileanimdefs[0];
    return (u >= 0 && u < 160) ? u : 0;
}

class MapOverview : public Screen {
public:
    FrameRules rules() const override { return {.controls = false}; }
    void enter() override
    {
        const int w = mapwidth(), h = mapheight();
        n = overviewscale(w, h);
        left = 160 - (w / 2) * n;
        top = 100 - (h / 2) * n;
        Panel{160, 100, 304, 184, 1, true}.draw(vispage);
        Panel{159, 99, w + 3, h + 3, 15}.draw(vispage);
        setmapdata(maptiles, mappass, 0, 0);
        const Page& tiles = vpage(3);
        const int part = 20 / n;
        for (int ty = 0; ty < h; ++ty)
            for (int tx = 0; tx < w; ++tx) {
                const int u = plaintile(readmapblock(tx, ty, 0));
                const int ux = 20 * (u % 16), uy = 20 * (u / 16);
                for (int py = 0; py < n; ++py)
                    for (int px = 0; px < n; ++px) {
                        // Each miniature pixel takes a random pixel from its own part of the
                        // 20-pixel tile: at scale 4 the parts are 5 by 5. The tiles lie 16 to a
                        // row on page 3, so tile 35 starts at 60, 40.
                        const int sx = ux + px * part + randint(part), sy = uy + py * part + randint(part);
                        putpixel(left + tx * n + px, top + ty * n + py, tiles[static_cast<size_t>(sy * pagewidth + sx)], vispage);
                    }
            }
        // The finished picture is kept in drawpage, so draw() just adds the blinking mark and
        // copies it.
        copypage(vispage, drawpage);
    }
    bool step() override
    {
        toggle = !toggle;
        if (ctrl[control::use] > 1 || ctrl[control::menu] > 1) return false;
        for (int k = 1; k <= 99; ++k)
            if (keyval(k) > 1) return false;
        return true;
    }
    void draw(int page) override
    {
        // trailx is in map pixels, 20 to a cell: 100 at scale 4 is 20 pixels from the left edge.
        const int x = static_cast<int>(std::lround(left + trailx[0] * n / 20.0));
        const int y = static_cast<int>(std::lround(top + traily[0] * n / 20.0));
        rectangle(x, y, n, n, uilook[toggle ? 3 : 0], drawpage);
        copypage(drawpage, page);
    }

private:
    int n = 1, left = 0, top = 0;
    bool toggle = false;
};

} // namespace

void mapoverview()
{
    MapOverview m;
    runscreen(m);
    setkeys();
    clearcontrols(0, 7);
}
