/*
 * Matches pixels to palette entries by the smallest squared distance in red, green and blue,
 * searching the palette once per distinct colour and reusing the answer for later pixels.
 */
#include "image.h"

#include <map>

std::vector<uint8_t> mapimage(const RgbaImage& image, const std::array<Rgb, 256>& palette,
                              bool transparentzero, const std::string& name,
                              const std::function<void(const std::string&)>& warn)
{
    size_t n = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
    std::vector<uint8_t> out(n, 0);
    std::map<uint32_t, uint8_t> known;
    size_t inexact = 0;
    // Starting the search at 1 keeps opaque pixels from matching index 0 when that index stands
    // for transparency.
    int first = transparentzero ? 1 : 0;
    for (size_t i = 0; i < n; ++i) {
        const uint8_t* p = image.rgba.data() + 4 * i;
        if (transparentzero && p[3] < 128) continue;
        uint32_t key = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
        auto it = known.find(key);
        if (it == known.end()) {
            int best = first;
            long bestd = -1;
            for (int c = first; c < 256; ++c) {
                long dr = long(p[0]) - palette[c].r, dg = long(p[1]) - palette[c].g, db = long(p[2]) - palette[c].b;
                long d = dr * dr + dg * dg + db * db;
                if (bestd < 0 || d < bestd) { bestd = d; best = c; }
                // Nothing can beat an exact match, and of equal palette entries the lowest index
                // wins.
                if (d == 0) break;
            }
            // Counts colours, not pixels, because a repeated colour is found in known and skips
            // this part.
            if (bestd != 0) ++inexact;
            it = known.emplace(key, static_cast<uint8_t>(best)).first;
        }
        out[i] = it->second;
    }
    if (inexact && warn)
        warn(name + ": " + std::to_string(inexact) + " colour(s) not in the master palette, nearest used");
    return out;
}
