// Record, byte-record, binsize, memory-image and general-data loading from
// arbitrary file contents, with record numbers and text fields taken from
// the data itself.
#include "data/gendata.h"
#include "data/records.h"

#include "state/gamestate.h"
#include "state/session.h"
#include "util/errors.h"

#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz/fuzzscratch.h"

namespace fs = std::filesystem;

namespace {
// Writes one body of bytes under six file names in a scratch directory kept for the whole process,
// then runs the loaders and text readers with numbers taken from a three-byte header. Several
// calls share the buffer small without clearing it in between, so their order decides which words
// the later readers see.
const fs::path& root()
{
    // Must stand before ready, whose initialiser reads dir.path.
    static const fuzzscratch::Dir dir("vdfuzzrec");
    static const bool ready = [] {
        setfatalerrorkeysource([] { return 57; });   // go on past the fatal-error screen
        session.workingdir = dir.path.string();
        session.archinym = "fz";
        session.gamebase = dir.path.string() + "/fz";
        return true;
    }();
    (void)ready;
    return dir.path;
}
using fuzzscratch::restoredebuglog;

void writefile(const fs::path& p, const uint8_t* data, size_t size)
{
    // Truncating keeps the tail of a longer earlier input out of this one's file.
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fs::path& r = root();
    restoredebuglog();
    // Three header bytes and at least one byte of file, so body is never empty.
    if (size < 4) return 0;
    // Header: record number, record words, text offset; the rest is the file.
    const int i = data[0] % 8;
    // 1 to 200 words, so a record can be longer than the 64 words of small.
    const int n = 1 + data[1] % 200;
    // 0 to 79, which also tries offsets past the end of small.
    const int k = data[2] % 80;
    const uint8_t* body = data + 3;
    const size_t len = size - 3;

    for (const char* name : {"fz.dt0", "fz.dt6", "attack.bin", "binsize.bin", "fz.gen", "rec.bin"})
        writefile(r / name, body, len);

    std::array<int32_t, 64> small{};
    readrecord(small.data(), static_cast<int>(small.size()), (r / "rec.bin").string(), n, i);
    std::array<int32_t, 318> hero{};
    loadherorecord(hero.data(), static_cast<int>(hero.size()), i);
    std::array<int32_t, 40 + 32767 + 1> attack{};
    loadattackrecord(attack.data(), static_cast<int>(attack.size()), i);
    for (int id = 0; id < 4; ++id) recordwords(id);

    // loadrecordbytes is given no buffer, so the target is set first. The size is twice n, plus
    // one when data[2] is odd: n = 100 and data[2] = 3 give 201.
    setrecordtarget(small.data(), static_cast<int>(small.size()), n * 2 + (data[2] & 1), -1);
    loadrecordbytes((r / "rec.bin").string(), i, 0);

    loadmemimage((r / "rec.bin").string(), small.data(), static_cast<int>(small.size()), "fuzz image");
    loadgeneraldata();

    const int cap = static_cast<int>(small.size());
    readpackedtext(small.data(), cap, k, 1000);
    readwidetext(small.data(), cap, k, 1000, data[1] % 5);
    readscripttext(small.data(), cap, k);
    copybytestotext(small.data(), cap, k, n);
    copytexttobytes(std::string(reinterpret_cast<const char*>(body), len < 300 ? len : 300), small.data(), cap, k);
    restoredebuglog();
    return 0;
}
