// Arbitrary font bytes and text drawn at arbitrary places, and global texts read from arbitrary .stt files.
#include "data/font.h"
#include "gfx/text.h"
#include "gfx/video.h"
#include "state/session.h"

#include <cstring>
#include <string>
#include <string_view>

#include "fuzz/fuzzmemdir.h"
#include "fuzz/fuzzscratch.h"

// Takes position and small parameters from the first six bytes, then uses the remaining bytes
// three times over: as font words, as the text to draw and as the .stt lump.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto& game = fuzzscratch::newgame();
    if (size < 6) return 0;
    int16_t x, y;
    std::memcpy(&x, data, 2);
    std::memcpy(&y, data + 2, 2);
    // maxlen is signed, so negative lengths are tried too: byte 255 gives -1.
    int n = data[4], maxlen = static_cast<int8_t>(data[5]);
    std::array<int32_t, 1025> font{};
    // Fills at most 1024 of the 1025 words, so the last stays 0; an odd final byte is dropped.
    for (size_t i = 6; i + 1 < size && (i - 6) / 2 < 1024; i += 2)
        font[(i - 6) / 2] = static_cast<int16_t>(data[i] | data[i + 1] << 8);
    setfont(font);
    textcolor(data[0], data[1]);
    std::string text(reinterpret_cast<const char*>(data + 6), size - 6);
    printstr(text, x, y, n & 3);
    edgeprint(text, y, x, 4, 0);
    centretextx(text, x);
    game.lump("stt", std::string_view(reinterpret_cast<const char*>(data + 6), size - 6));
    readglobaltext(n, "d", maxlen);
    centerbox(x, y, static_cast<int8_t>(data[4]) * 3, static_cast<int8_t>(data[5]) * 3, data[2] % 17, 1);
    return 0;
}
