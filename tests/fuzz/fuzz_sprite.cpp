// Sprite buffers, palette arrays and tile maps built from arbitrary bytes, drawn at arbitrary places.
#include "gfx/sprite.h"
#include "gfx/tilemap.h"
#include "gfx/video.h"

#include <cstring>
#include <vector>

// Six signed 16-bit parameters come from the first 12 bytes; the remaining words form one buffer
// that the sprite calls and then the map calls share.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 12) return 0;
    int16_t v[6];
    std::memcpy(v, data, 12);
    std::vector<int32_t> words;
    // Sign-extends each little-endian pair, so FF FF gives -1; an odd last byte is dropped.
    for (size_t i = 12; i + 1 < size; i += 2) words.push_back(static_cast<int16_t>(data[i] | data[i + 1] << 8));
    // Two words are the least that leave pass, half as long, one element.
    if (words.size() < 2) return 0;
    std::array<int32_t, 8> pal{};
    setclip(v[4] % 400, v[5] % 300, 319, 199);
    drawsprite(words.data(), static_cast<int>(words.size()), v[0] & 7, pal.data(), 8, v[1], v[2], v[3], 0, v[0] & 8);
    drawspritemirrored(words.data(), static_cast<int>(words.size()), 0, pal.data(), 8, v[1] & 255, v[3], v[2], 1, true);
    grabsprite(words.data(), static_cast<int>(words.size()), v[0] & 3, v[2], v[3], v[4], v[5], 2);
    storesprite(words.data(), static_cast<int>(words.size()), v[0] & 3, v[3], v[2], 2);
    setclip();
    std::vector<int32_t> pass(words.begin(), words.begin() + static_cast<long>(words.size() / 2));
    // The remainder keeps its sign, so sizes run from -249 to 249, unrelated to the word count.
    setmapdata(words.data(), static_cast<int>(words.size()), pass.data(), static_cast<int>(pass.size()), v[4] % 250, v[5] % 250);
    setoutside(v[0] % 3 == 0 ? -1 : v[1]);
    setanim(v[2], v[3]);
    // The factor 7 takes positions past the 16-bit range, up to 229369.
    drawmap(v[2] * 7, v[3] * 7, v[0] & 3, (v[1] & 0x300) >> 8, 0, v[1] & 1);
    setmapblock(v[2], v[3], v[0] & 3, v[1]);
    readmapblock(v[3], v[2], v[4] & 3);
    readpassblock(v[2], v[3]);
    return 0;
}
