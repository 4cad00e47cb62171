// binsize.bin and the loaders of the four main record files.
#include "data/records.h"

#include "state/session.h"
#include "util/debuglog.h"

#include <algorithm>
#include <fstream>
#include <vector>

// Works out record sizes and routes hero, enemy, item and attack records to the generic
// word-record calls. A size comes from a 16-bit entry in binsize.bin, or from the table below when
// that entry cannot be read. Buffer lengths then use the larger of the stored and current sizes,
// so an older, shorter record still fits. Attack records are joined from two files, and the stored
// size decides how much the second one supplies.
const int defaultrecordsizes[4] = {0, 64, 0, 0};
const int currentrecordsizes[4] = {120, 84, 32, 34};

int storedrecordsize(int id)
{
    if (id < 0 || id > 3) {
        debuglog("storedrecordsize: no binsize id " + std::to_string(id));
        return 0;
    }
    std::ifstream in(workfile("binsize.bin"), std::ios::binary);
    if (!in) return defaultrecordsizes[id];
    unsigned char w[2] = {0, 0};
    in.seekg(2 * id);
    // A file that ends before this entry counts as missing; entry 3 needs at least 8 bytes.
    if (!in.read(reinterpret_cast<char*>(w), 2)) return defaultrecordsizes[id];
    return w[0] | (w[1] << 8);
}

int recordwords(int id)
{
    if (id < 0 || id > 3) {
        debuglog("recordwords: no binsize id " + std::to_string(id));
        return 0;
    }
    const int bytes = std::max(currentrecordsizes[id], storedrecordsize(id));
    // Half the byte count, an odd count rounded to the even neighbour.
    int words = bytes / 2;
    // 85 bytes give 42 words, already even; 87 give 43, raised to 44.
    if (bytes % 2 != 0 && words % 2 != 0) ++words;
    return words;
}

bool loadherorecord(int32_t* array, int cap, int i)
{
    return readrecord(array, cap, lumppath("dt0"), herowords, i);
}

void saveherorecord(const int32_t* array, int cap, int i)
{
    writerecord(array, cap, lumppath("dt0"), herowords, i);
}

bool loadenemyrecord(int32_t* array, int cap, int i, bool fromworkingcopy)
{
    return readrecord(array, cap, fromworkingcopy ? workfile("dt1.tmp") : lumppath("dt1"), enemywords, i);
}

bool loaditemrecord(int32_t* array, int cap, int i)
{
    return readrecord(array, cap, lumppath("itm"), itemwords, i);
}

void saveitemrecord(const int32_t* array, int cap, int i)
{
    writerecord(array, cap, lumppath("itm"), itemwords, i);
}

void loadattackrecord(int32_t* array, int cap, int i)
{
    readrecord(array, cap, lumppath("dt6"), attackbasewords, i);
    // The stored size is the record stride in attack.bin. Using recordwords(0) here would seek to
    // wrong offsets whenever the two differ.
    const int m = storedrecordsize(0) / 2;
    // Without a stored size, the elements after the base words keep what the buffer held.
    if (m <= 0) return;
    // The extension's words, then one 0 just after the stored part.
    std::vector<int32_t> ext(static_cast<size_t>(m) + 1, 0);
    // If this read fails, ext stays zero and the extension is cleared.
    readrecord(ext.data(), m + 1, workfile("attack.bin"), m, i);
    const int fit = std::min(m + 1, cap - attackbasewords);
    if (fit < m + 1) debuglog("loadattackrecord: attack record does not fit a buffer of " + std::to_string(cap));
    for (int k = 0; k < fit; ++k) array[attackbasewords + k] = ext[static_cast<size_t>(k)];
}

int attackrecordwords() { return attackbasewords + recordwords(0) + 1; }
