// Tile layer data as Tiled writes it: CSV text, or base64 of little-endian
// 32-bit gids, either plain or compressed with zlib, gzip or zstd. The
// decompressors never give more than the map holds, so a small file cannot
// ask for a large amount of memory.
#include "tiled.h"

#include "buildsteps.h"

#include <climits>
#include <zlib.h>
#include <zstd.h>
#include <zstd_errors.h>

namespace {

[[noreturn]] void fail(const std::string& where, const std::string& what) { throw BuildError(where + ": " + what); }

bool isspace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

int base64digit(char c)
{
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Whitespace is allowed anywhere (TMX indents its data), padding only at the end.
std::vector<uint8_t> frombase64(const std::string& text, const std::string& where)
{
    std::vector<uint8_t> out;
    out.reserve(text.size() / 4 * 3);
    uint32_t bits = 0;
    int count = 0, digits = 0;
    bool padded = false;
    for (char c : text) {
        if (isspace(c)) continue;
        if (c == '=') {
            padded = true;
            continue;
        }
        int d = base64digit(c);
        if (d < 0 || padded) fail(where, "the layer data is not base64");
        bits = (bits << 6) | static_cast<uint32_t>(d);
        count += 6;
        ++digits;
        if (count >= 8) {
            count -= 8;
            out.push_back(static_cast<uint8_t>(bits >> count));
            bits &= (1u << count) - 1;
        }
    }
    if (digits % 4 == 1) fail(where, "the layer data is not base64 (cut short)");
    return out;
}

[[noreturn]] void toolong(const std::string& where) { fail(where, "the layer data holds more cells than the map"); }

std::vector<uint8_t> inflated(const std::vector<uint8_t>& in, bool gzip, size_t limit, const std::string& where)
{
    const char* name = gzip ? "gzip" : "zlib";
    if (in.size() >= UINT_MAX) toolong(where);
    std::vector<uint8_t> out(limit + 1);
    z_stream z{};
    if (inflateInit2(&z, gzip ? 15 + 16 : 15) != Z_OK) fail(where, std::string("cannot start ") + name);
    z.next_in = const_cast<Bytef*>(in.data());
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    int r = Z_OK;
    while (r == Z_OK && z.avail_in > 0 && z.avail_out > 0) r = inflate(&z, Z_NO_FLUSH);
    std::string msg = z.msg ? z.msg : "";
    size_t got = out.size() - z.avail_out;
    inflateEnd(&z);
    if (r == Z_STREAM_END) {
        out.resize(got);
        return out;
    }
    if (r == Z_OK || r == Z_BUF_ERROR) {
        if (got > limit) toolong(where);
        fail(where, std::string("the ") + name + " data is cut short");
    }
    fail(where, std::string("the ") + name + " data is corrupt" + (msg.empty() ? "" : " (" + msg + ")"));
}

std::vector<uint8_t> unzstd(const std::vector<uint8_t>& in, size_t limit, const std::string& where)
{
    std::vector<uint8_t> out(limit);
    size_t r = ZSTD_decompress(out.data(), out.size(), in.data(), in.size());
    if (ZSTD_isError(r)) {
        if (ZSTD_getErrorCode(r) == ZSTD_error_dstSize_tooSmall) toolong(where);
        fail(where, std::string("the zstd data is corrupt (") + ZSTD_getErrorName(r) + ")");
    }
    out.resize(r);
    return out;
}

// Numbers separated by commas; Tiled ends each row but the last with one,
// and puts a line break after it.
std::vector<uint32_t> fromcsv(const std::string& text, size_t cells, const std::string& where)
{
    std::vector<uint32_t> gids;
    size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (isspace(c) || c == ',') {
            ++i;
            continue;
        }
        if (c < '0' || c > '9') fail(where, std::string("the CSV layer data holds '") + c + "'");
        uint64_t v = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            v = v * 10 + static_cast<uint64_t>(text[i] - '0');
            if (v > UINT32_MAX) fail(where, "a CSV value is past 32 bits");
            ++i;
        }
        if (gids.size() == cells) fail(where, "the layer data holds more cells than the map");
        gids.push_back(static_cast<uint32_t>(v));
    }
    return gids;
}

void checkcount(size_t got, size_t cells, const std::string& where)
{
    auto count = [](size_t n) { return std::to_string(n) + (n == 1 ? " cell" : " cells"); };
    if (got != cells) fail(where, "the layer data holds " + count(got) + "; the map has " + count(cells));
}

}  // namespace

std::vector<uint32_t> decodetiledlayer(const TiledLayer& layer, size_t cells, const std::string& where)
{
    if (layer.hasgids) {
        checkcount(layer.gids.size(), cells, where);
        return layer.gids;
    }
    std::vector<uint32_t> gids;
    if (layer.encoding == "csv") {
        if (!layer.compression.empty())
            fail(where, "compression '" + layer.compression + "' is not taken with CSV data");
        gids = fromcsv(layer.text, cells, where);
    } else if (layer.encoding == "base64") {
        const size_t limit = cells * 4;
        std::vector<uint8_t> bytes = frombase64(layer.text, where);
        if (layer.compression == "zlib") bytes = inflated(bytes, false, limit, where);
        else if (layer.compression == "gzip") bytes = inflated(bytes, true, limit, where);
        else if (layer.compression == "zstd") bytes = unzstd(bytes, limit, where);
        else if (!layer.compression.empty())
            fail(where, "compression '" + layer.compression + "' is not taken (zlib, gzip, zstd or none)");
        if (bytes.size() % 4 != 0) fail(where, "the layer data is not whole 32-bit cells");
        gids.resize(bytes.size() / 4);
        for (size_t c = 0; c < gids.size(); ++c)
            gids[c] = bytes[4 * c] | bytes[4 * c + 1] << 8 | bytes[4 * c + 2] << 16 |
                      static_cast<uint32_t>(bytes[4 * c + 3]) << 24;
    } else {
        fail(where, "encoding '" + layer.encoding + "' is not taken (CSV, base64 or XML tiles)");
    }
    checkcount(gids.size(), cells, where);
    return gids;
}
