// BAM conversion of arbitrary bytes: it must end, stay within its bound and
// always produce a well-formed file with one closed track. The command bound
// is smaller than the player's (twice the commands of the longest input
// without a loop), so that endless loops, which every jump can make, end in
// a fraction of a millisecond instead of seconds: the cut itself is the same.
#include "audio/bam.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> in(data, data + size);
    if (in.size() >= 4) in[0] = 'C', in[1] = 'B', in[2] = 'M', in[3] = 'F';   // reach the converter
    std::vector<uint8_t> out;
    std::string cut;
    if (!bamtomidi(in.data(), in.size(), out, cut, 8000)) return 0;
    if (out.size() < 26 || out.size() > 22 + bamtracklimit) std::abort();
    uint32_t len = uint32_t(out[18]) << 24 | uint32_t(out[19]) << 16 | uint32_t(out[20]) << 8 | out[21];
    if (len != out.size() - 22) std::abort();
    if (out[out.size() - 3] != 0xFF || out[out.size() - 2] != 0x2F || out[out.size() - 1] != 0x00) std::abort();
    return 0;
}
