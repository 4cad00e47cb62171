// Record files: fixed-size records with no header, as 16-bit words or bytes;
// binsize.bin; memory-image files; text encodings inside records.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Word records: n sign-extended 16-bit words into array[0..n-1]. The array must
// hold at least n elements (callers pass their buffer's size as cap; reads
// never write past it).
bool readrecord(int32_t* array, int cap, const std::string& path, int n, int i);
bool readrecordfrom(int32_t* array, int cap, std::FILE* f, int n, int i);
void writerecord(const int32_t* array, int cap, const std::string& path, int n, int i);
void writerecordto(const int32_t* array, int cap, std::FILE* f, int n, int i);
// Records 0 .. count - 1 of one file of n-word records, each read as
// readrecord reads it, through one open and one read of the file (the tag
// tables read hundreds of records from the same two files).
class RecordSet {
public:
    RecordSet(std::string path, int n, int count);
    bool read(int32_t* array, int cap, int i) const;   // as readrecord(array, cap, path, n, i)

private:
    std::string path_;
    int n_;
    bool open_ = false;
    std::vector<uint8_t> bytes_;   // the file up to the end of record count - 1
};
template <typename A> bool readrecord(A& a, const std::string& path, int n, int i)
{
    return readrecord(a.data(), static_cast<int>(a.size()), path, n, i);
}
template <typename A> void writerecord(const A& a, const std::string& path, int n, int i)
{
    writerecord(a.data(), static_cast<int>(a.size()), path, n, i);
}

// Byte records through the process-wide record target: an integer array (two
// bytes per element) when page < 0, else that video page from pixel row r.
void setrecordtarget(int32_t* array, int cap, int recordbytes, int page);
void loadrecordbytes(const std::string& path, int i, int row);
void saverecordbytes(const std::string& path, int i, int row);

// binsize.bin.
int storedrecordsize(int id);
int recordwords(int id);
extern const int defaultrecordsizes[4];  // 0, 64, 0, 0
extern const int currentrecordsizes[4];  // 120, 84, 32, 34

// Memory-image files (7-byte header: FD, segment, offset, length).
// A missing file or a bad mark shows the fatal-error screen with message.
void loadmemimage(const std::string& path, int32_t* array, int cap, const std::string& message);
void savememimage(const std::string& path, const int32_t* array, int cap, int lengthbytes);

// The four main record loaders (0-based record numbers).
constexpr int herowords = 318, enemywords = 160, itemwords = 100, attackbasewords = 40;
bool loadherorecord(int32_t* array, int cap, int i);
void saveherorecord(const int32_t* array, int cap, int i);
bool loadenemyrecord(int32_t* array, int cap, int i, bool fromworkingcopy);
bool loaditemrecord(int32_t* array, int cap, int i);
void saveitemrecord(const int32_t* array, int cap, int i);
void loadattackrecord(int32_t* array, int cap, int i);
int attackrecordwords();   // 40 + recordwords(0) + 1

// Text inside records.
std::string readpackedtext(const int32_t* array, int cap, int k, int maxlen);
std::string readwidetext(const int32_t* array, int cap, int k, int maxlen, int skip);
std::string readscripttext(const int32_t* array, int cap, int k);
std::string copybytestotext(const int32_t* array, int cap, int byteoffset, int length);
void copytexttobytes(const std::string& text, int32_t* array, int cap, int byteoffset);
