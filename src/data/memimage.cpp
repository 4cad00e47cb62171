// Memory-image files: a whole array stored behind a 7-byte header (the mark
// FD, a segment and an offset that are ignored, the data length in bytes).
#include "data/records.h"

#include "util/errors.h"

#include <algorithm>
#include <fstream>
#include <vector>

namespace {
constexpr uint8_t memimagemark = 253;

// The number of words that a length field stands for: length / 2 - 1 rounded
// to the nearest integer (halves to even), plus one.
int memimagewords(int length)
{
    const int twice = length - 2;                   // twice (length / 2 - 1)
    int half = twice >= 0 ? twice / 2 : -((-twice + 1) / 2);  // floor(twice / 2)
    if (twice % 2 != 0 && half % 2 != 0) ++half;    // a half: to the even neighbour
    return half + 1;
}
} // namespace

void loadmemimage(const std::string& path, int32_t* array, int cap, const std::string& message)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        fatalerror(message);
        return;
    }
    uint8_t header[7] = {0, 0, 0, 0, 0, 0, 0};
    in.read(reinterpret_cast<char*>(header), 7);
    if (header[0] != memimagemark) fatalerror(message);   // going on reads it anyway
    const int length = static_cast<int16_t>(static_cast<uint16_t>(header[5] | (header[6] << 8)));
    const int words = memimagewords(length);
    if (words <= 0) return;
    // Words past the end of the file read as 0.
    std::vector<uint8_t> bytes(static_cast<size_t>(words) * 2, 0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    const int fit = std::min(words, std::max(cap, 0));
    for (int k = 0; k < fit; ++k)
        array[k] = static_cast<int16_t>(static_cast<uint16_t>(bytes[2 * k] | (bytes[2 * k + 1] << 8)));
}

void savememimage(const std::string& path, const int32_t* array, int cap, int lengthbytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return;
    const uint32_t len = static_cast<uint32_t>(lengthbytes);
    const uint8_t header[7] = {memimagemark, 0x99, 0x99, 0, 0, static_cast<uint8_t>(len & 255),
                               static_cast<uint8_t>((len >> 8) & 255)};
    out.write(reinterpret_cast<const char*>(header), 7);
    if (lengthbytes <= 0) return;
    std::vector<uint8_t> bytes(static_cast<size_t>(lengthbytes), 0);
    for (int b = 0; b < lengthbytes; ++b) {
        const int k = b / 2;
        if (k >= cap) break;   // past the array: 0
        const uint32_t w = static_cast<uint32_t>(array[k]);
        bytes[static_cast<size_t>(b)] = static_cast<uint8_t>((b % 2 == 0 ? w : w >> 8) & 255);
    }
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
