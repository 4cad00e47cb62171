// PLACEHOLDER: archive and record entry points until the data layer exists.
#include "data/archive.h"
#include "data/gendata.h"
#include "data/records.h"

void extractlumps(const std::string&, const std::string&, const std::string&) {}
void unpackarchive(const std::string&, const std::string&) {}
bool wildmatch(const std::string&, const std::string&) { return false; }
// The high 16-bit half comes first, each half low byte first: bytes 01 00 45 23 give 0x00012345.
uint32_t decodelumpsize(const uint8_t b[4]) { return (uint32_t(b[1]) << 24) | (uint32_t(b[0]) << 16) | (uint32_t(b[3]) << 8) | b[2]; }
// Exact inverse of decodelumpsize, so the two must change together.
void encodelumpsize(uint32_t s, uint8_t b[4]) { b[0] = (s >> 16) & 255; b[1] = s >> 24; b[2] = s & 255; b[3] = (s >> 8) & 255; }
std::string numberedlumpname(int, const std::string&) { return {}; }
void setarchinym() {}
// Unlike the version in records.cpp, this does not zero the array on failure.
bool readrecord(int32_t*, int, const std::string&, int, int) { return false; }
bool readrecordfrom(int32_t*, int, std::FILE*, int, int) { return false; }
void writerecord(const int32_t*, int, const std::string&, int, int) {}
void writerecordto(const int32_t*, int, std::FILE*, int, int) {}
void setrecordtarget(int32_t*, int, int, int) {}
void loadrecordbytes(const std::string&, int, int) {}
void saverecordbytes(const std::string&, int, int) {}
const int defaultrecordsizes[4] = {0, 64, 0, 0};
const int currentrecordsizes[4] = {120, 84, 32, 34};
// The mask wraps a bad id into the table: 5 reads entry 1 and gives 64.
int storedrecordsize(int id) { return defaultrecordsizes[id & 3]; }
// Uses the current sizes alone, giving 60, 42, 16 and 17 words.
int recordwords(int id) { return currentrecordsizes[id & 3] / 2; }
void loadmemimage(const std::string&, int32_t*, int, const std::string&) {}
void savememimage(const std::string&, const int32_t*, int, int) {}
bool loadherorecord(int32_t*, int, int) { return false; }
void saveherorecord(const int32_t*, int, int) {}
bool loadenemyrecord(int32_t*, int, int, bool) { return false; }
bool loaditemrecord(int32_t*, int, int) { return false; }
void saveitemrecord(const int32_t*, int, int) {}
void loadattackrecord(int32_t*, int, int) {}
// 40 + 60 + 1 = 101 elements.
int attackrecordwords() { return 40 + recordwords(0) + 1; }
std::string readpackedtext(const int32_t*, int, int, int) { return {}; }
std::string readwidetext(const int32_t*, int, int, int, int) { return {}; }
std::string readscripttext(const int32_t*, int, int) { return {}; }
std::string copybytestotext(const int32_t*, int, int, int) { return {}; }
void copytexttobytes(const std::string&, int32_t*, int, int) {}
void loadgeneraldata() {}
void copyworkingrecords() {}
