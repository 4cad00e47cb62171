// Drawing costs: one full-screen drawmap of each kind of layer and 300 sprites,
// against copying one page with memcpy, measured in the same run.
#include "gfx/sprite.h"
#include "gfx/tilemap.h"
#include "gfx/video.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

namespace {
// Twenty untimed calls come first, so cold caches and first-use work stay out of the samples. An
// odd number of runs gives a true middle: with 401, index 200 has 200 samples on either side.
double medianmicros(const std::function<void()>& fn, int runs = 401)
{
    std::vector<double> t;
    for (int i = 0; i < 20; ++i) fn();
    for (int i = 0; i < runs; ++i) {
        auto a = std::chrono::steady_clock::now();
        fn();
        auto b = std::chrono::steady_clock::now();
        t.push_back(std::chrono::duration<double, std::micro>(b - a).count());
    }
    // Only the middle element has to land in its sorted place, so a full sort is not needed.
    std::nth_element(t.begin(), t.begin() + runs / 2, t.end());
    return t[static_cast<size_t>(runs / 2)];
}
} // namespace

int main()
{
    // As 31 % 7 is 3, the bytes repeat 0, 3, 6, 2, 5, 1, 4: one in seven is zero.
    for (int i = 0; i < pagebytes; ++i) vpage(3)[i] = static_cast<uint8_t>((i * 31) % 7);
    // Two size words, then two cells to an element: 6144 elements hold three layers of 64 x 64.
    std::vector<int32_t> tiles(2 + 64 * 64 * 3 / 2), pass(2 + 64 * 64 / 2);
    tiles[0] = pass[0] = 64;
    tiles[1] = pass[1] = 64;
    // The multiplier scatters the values; the mask keeps both cell bytes within 0 to 127.
    for (size_t i = 2; i < tiles.size(); ++i) tiles[i] = static_cast<int32_t>((i * 2654435761u) & 0x7F7F);
    // Odd elements set the top bit in both of their cells, so half the map is marked, in pairs.
    for (size_t i = 2; i < pass.size(); ++i) pass[i] = (i & 1) ? 0x8080 : 0;
    setmapdata(tiles, pass, 0, 0);
    setoutside(-1);
    setanim(3, 5);
    // 20 x 20 pixels in 100 elements makes four pixels to each.
    std::vector<int32_t> sprites(2 + 100);
    sprites[0] = sprites[1] = 20;
    for (size_t i = 2; i < sprites.size(); ++i) sprites[i] = static_cast<int32_t>(0x1203 + i);
    std::array<int32_t, 8> pal{};
    for (int i = 0; i < 8; ++i) pal[i] = 0x1010 * (i + 1);

    static Page scratchpage;
    double copy = medianmicros([] {
        std::memcpy(scratchpage.data(), vpage(1).data(), pagebytes);
        asm volatile("" : : "r"(scratchpage.data()) : "memory");   // keep the copy
    });
    double base = medianmicros([] { drawmap(7, 13, 0, 0, 0, false); });
    double layer = medianmicros([] { drawmap(7, 13, 1, 0, 0, true); });
    double over = medianmicros([] { drawmap(7, 13, 0, 2, 0, true); });
    // One sample covers all 300 sprites. x runs from -10 to 319 and y from -10 to 199, so some
    // overhang the screen's edges.
    double spr = medianmicros([&] {
        for (int i = 0; i < 300; ++i)
            drawsprite(sprites, 0, pal, 0, (i * 37) % 330 - 10, (i * 53) % 210 - 10, 0, (i & 1) != 0);
    });
    std::printf("page memcpy (baseline)     %8.2f us\n", copy);
    std::printf("drawmap opaque base layer  %8.2f us  (%.1f x baseline)\n", base, base / copy);
    std::printf("drawmap transparent layer  %8.2f us  (%.1f x baseline)\n", layer, layer / copy);
    std::printf("drawmap overhead selection %8.2f us  (%.1f x baseline)\n", over, over / copy);
    std::printf("300 sprites of 20 x 20     %8.2f us  (%.1f x baseline)\n", spr, spr / copy);
    std::printf("ratios to one page copy: %.1f %.1f %.1f %.1f\n", base / copy, layer / copy, over / copy, spr / copy);
    return 0;
}
