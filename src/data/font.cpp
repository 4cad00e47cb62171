// The font, the interface colours, global texts and the two box operations.
#include "data/font.h"

#include "data/builtinfont.h"
#include "data/records.h"
#include "gfx/text.h"
#include "gfx/video.h"
#include "state/gamestate.h"
#include "state/session.h"
#include "util/debuglog.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {
// Entries 16 to 47 are the fill and border pairs that stylecolours picks: with these values style
// 1 fills with 18 and borders with 28.
constexpr std::array<int32_t, 48> interfacecolours = {
    0,   7,   8,   14,  15,  6,   7,   1,   2,   18,  21,  35,  37,  15,  240, 10,
    14,  240, 18,  28,  34,  44,  50,  60,  66,  76,  82,  92,  98,  108, 114, 124,
    130, 140, 146, 156, 162, 172, 178, 188, 194, 204, 210, 220, 226, 236, 242, 252};

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// Box style s fills with entry 16 + 2s and borders with 17 + 2s.
bool stylecolours(int style, int& fill, int& border)
{
    // Style 15 uses entries 46 and 47, the last of the table. On false, fill and border stay
    // unset, so a caller must return before drawing.
    if (style < 0 || style > 15) {
        debuglog("box style " + std::to_string(style) + " does not exist");
        return false;
    }
    fill = uilook[16 + 2 * style];
    border = uilook[17 + 2 * style];
    return true;
}

// Rounds down for negative values too, where plain division would round towards zero: -3 gives -2,
// not -1.
int floorhalf(int v) { return v >= 0 ? v / 2 : -((1 - v) / 2); }

// The bottom and right lines lie at top + h and left + w, just past the fill: y 100 and h 11 give
// top 95 and bottom 106. The right line is one longer to close the corner there.
void boxborder(int x, int y, int w, int h, int left, int top, int border, int page)
{
    rectangle(left, top, w, 1, border, page);
    rectangle(left, y + h - floorhalf(h), w, 1, border, page);
    rectangle(left, top, 1, h, border, page);
    rectangle(x + w - floorhalf(w), top, 1, h + 1, border, page);
}

} // namespace

void builtinfont(std::array<int32_t, 1025>& font)
{
    const auto& bytes = builtinfontbytes();
    for (size_t w = 0; w < 1024; ++w)
        font[w] = static_cast<int16_t>(static_cast<uint16_t>(bytes[2 * w] | bytes[2 * w + 1] << 8));
    font[1024] = 0;
}

void loadfont(std::array<int32_t, 1025>& font)
{
    loadmemimage(lumppath("fnt"), font.data(), 1024, "font missing from " + session.gamebase);
    setfont(font);
}

void defaultinterfacecolours(std::array<int32_t, 48>& table) { table = interfacecolours; }

// Slots are 11 bytes, a length byte and then the characters: n 3 has its length at byte 33 and its
// text from byte 34. A stored length of 0 gives an empty text, not deflt.
std::string readglobaltext(int n, const std::string& deflt, int maxlen)
{
    if (n < 0) return deflt;
    std::unique_ptr<std::FILE, FileCloser> f(std::fopen(lumppath("stt").c_str(), "rb"));
    if (!f) return deflt;
    std::fseek(f.get(), 0, SEEK_END);
    long len = std::ftell(f.get());
    int64_t at = int64_t(n) * 11;
    int length = 0;
    if (at < len) {
        std::fseek(f.get(), static_cast<long>(at), SEEK_SET);
        int c = std::fgetc(f.get());
        length = c < 0 ? 0 : c;
    }
    if (len < at + length) return deflt;
    int want = std::max(0, std::min(length, maxlen));
    std::string text(static_cast<size_t>(want), '\0');
    std::fseek(f.get(), static_cast<long>(at + 1), SEEK_SET);
    size_t got = std::fread(text.data(), 1, text.size(), f.get());
    text.resize(got);
    return text;
}

void centerbox(int x, int y, int w, int h, int style, int page)
{
    int fill, border;
    if (!stylecolours(style, fill, border)) return;
    int left = x - floorhalf(w), top = y - floorhalf(h);
    // The fill goes first: the top and left border lines lie on its own edge and would be covered
    // by it.
    rectangle(left, top, w, h, fill, page);
    boxborder(x, y, w, h, left, top, border, page);
}

void centerfuz(int x, int y, int w, int h, int style, int page)
{
    int fill, border;
    if (!stylecolours(style, fill, border)) return;
    int left = x - floorhalf(w), top = y - floorhalf(h);
    fuzzyrect(left, top, w, h, fill, page);
    boxborder(x, y, w, h, left, top, border, page);
}
