// Whole pages in files (four planes of 16000 bytes per image), the bitmap
// screenshot, and frame pacing.
#include "gfx/video.h"

#include "platform/platform.h"
#include "state/runopts.h"
#include "util/debuglog.h"

#include <cstdio>
#include <memory>

namespace {
// Closes the file on every return path. unique_ptr does not call it for a null pointer, so a
// failed fopen needs no care.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// In seconds on the clock of platform::now(), while setwait takes milliseconds.
double deadline = 0;
bool waitset = false;

// Byte k of a stored image is pixel 4 * (k mod 16000) + k div 16000.
constexpr size_t planeoffset(size_t k) { return (k % 16000) * 4 + k / 16000; }

// Low byte first whatever the machine's own byte order, as the bitmap format requires.
void put16(uint8_t* p, uint32_t v) { p[0] = v & 255; p[1] = (v >> 8) & 255; }
void put32(uint8_t* p, uint32_t v) { put16(p, v & 0xFFFF); put16(p + 2, v >> 16); }
} // namespace

void loadpage(const std::string& path, int index, int page)
{
    Page& p = vpage(page);
    if (index < 0) {
        debuglog("loadpage: image " + std::to_string(index) + " of " + path + " does not exist");
        return;
    }
    File f(std::fopen(path.c_str(), "rb"));
    if (!f) return;
    // Images lie end to end, so image 2 starts at byte 128000.
    if (std::fseek(f.get(), static_cast<long>(index) * pagebytes, SEEK_SET) != 0) return;
    std::array<uint8_t, pagebytes> buf;
    size_t n = std::fread(buf.data(), 1, buf.size(), f.get());
    // A short image changes only the pixels that the file holds.
    for (size_t k = 0; k < n; ++k) p[planeoffset(k)] = buf[k];
}

void savepage(const std::string& path, int index, int page)
{
    Page& p = vpage(page);
    if (index < 0) {
        debuglog("savepage: bad image number " + std::to_string(index) + " for " + path);
        return;
    }
    // r+b keeps the file's other images; w+b, which starts an empty file, is tried only when that
    // open fails.
    File f(std::fopen(path.c_str(), "r+b"));
    if (!f) f.reset(std::fopen(path.c_str(), "w+b"));
    if (!f) return;
    if (std::fseek(f.get(), static_cast<long>(index) * pagebytes, SEEK_SET) != 0) return;
    std::array<uint8_t, pagebytes> buf;
    for (size_t k = 0; k < buf.size(); ++k) buf[k] = p[planeoffset(k)];
    std::fwrite(buf.data(), 1, buf.size(), f.get());
}

bool screenshot(const std::string& path, int page, const std::array<Rgb, 256>& palette)
{
    // Headers and colour table take 54 + 1024 = 1078 bytes, which is where the pixels start.
    constexpr size_t headers = 14 + 40, table = 1024, total = headers + table + pagebytes;
    std::vector<uint8_t> out(total, 0);
    uint8_t* h = out.data();
    h[0] = 'B'; h[1] = 'M';
    put32(h + 2, total);
    put32(h + 10, headers + table);
    uint8_t* info = h + 14;
    put32(info + 0, 40);
    put32(info + 4, pagewidth);
    // A positive height means rows stored from the bottom up, so the copy below begins with page
    // row 199. Rows need no padding, because 320 is a multiple of 4.
    put32(info + 8, pageheight);
    put16(info + 12, 1);
    put16(info + 14, 8);
    put32(info + 16, 0);
    put32(info + 20, pagebytes);
    put32(info + 24, 2834);
    put32(info + 28, 2834);
    put32(info + 32, 256);
    put32(info + 36, 256);
    uint8_t* colours = h + headers;
    for (int i = 0; i < 256; ++i) {
        // Table entries run blue, green, red; the fourth byte keeps the 0 from the vector's fill.
        colours[4 * i] = palette[i].b;
        colours[4 * i + 1] = palette[i].g;
        colours[4 * i + 2] = palette[i].r;
    }
    const Page& p = vpage(page);
    uint8_t* pixels = colours + table;
    for (int row = 0; row < pageheight; ++row)
        std::copy_n(p.data() + (pageheight - 1 - row) * pagewidth, pagewidth, pixels + row * pagewidth);
    File f(std::fopen(path.c_str(), "wb"));
    if (!f) return false;
    return std::fwrite(out.data(), 1, out.size(), f.get()) == out.size();
}

void setwait(int ms)
{
    // Rounds down to a multiple of 55: 100 becomes 55, and anything below 55 means no wait.
    int period = ms < 0 ? 0 : ms / 55 * 55;
    deadline = platform::now() + period / 1000.0;
    waitset = true;
}

// Call setwait before each frame's work and this after it, so that the work counts towards the
// period. Without a new setwait the old deadline still applies; the call is logged and the frame
// ends all the same.
void dowait()
{
    while (platform::now() < deadline) platform::sleepms(5);
    if (waitset) waitset = false;
    else debuglog("dowait called without setwait");
    endframe();
}
