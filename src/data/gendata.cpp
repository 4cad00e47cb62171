// General data and the working copies of the records that battles change.
#include "data/gendata.h"

#include "state/gamestate.h"
#include "state/session.h"
#include "util/errors.h"
#include "util/fileutil.h"

#include <array>
#include <fstream>

void loadgeneraldata()
{
    const std::string path = lumppath("gen");
    std::ifstream in(path, std::ios::binary);
    if (!isfile(path) || !in) {
        fatalerror("general data missing from " + session.gamebase);
        return;
    }
    // The first seven bytes are the memory-image header. Only whole words
    // count: the array has exactly as many entries as the file holds words.
    in.seekg(7);
    std::array<int32_t, GenData::maxwords> words{};
    int n = 0;
    unsigned char w[2];
    while (n < GenData::maxwords && in.read(reinterpret_cast<char*>(w), 2))
        words[static_cast<size_t>(n++)] = static_cast<int16_t>(static_cast<uint16_t>(w[0] | (w[1] << 8)));
    gen.resize(n);
    for (int k = 0; k < n; ++k) gen[k] = words[static_cast<size_t>(k)];
}

void copyworkingrecords()
{
    copyfile(lumppath("dt1"), workfile("dt1.tmp"));
    copyfile(lumppath("for"), workfile("for.tmp"));
}
