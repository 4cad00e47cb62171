// Writers for the record formats of a game: word records, byte records,
// memory images, general data, binsize.bin, browse.txt and the text
// encodings inside records. All sizes in bytes unless named "words".
#pragma once

#include "lumpset.h"

#include <array>
#include <string>
#include <vector>

// A word as the player reads it: the low 16 bits, little-endian.
void putword(Bytes& out, size_t byteoffset, int32_t value);   // grows out as needed
Bytes wordbytes(const std::vector<int32_t>& words);

// A file of records of `words` words each; shorter records are padded with 0.
// Throws std::invalid_argument when a record is longer than `words`.
Bytes wordrecordfile(const std::vector<std::vector<int32_t>>& records, int words);
// A file of records of `size` bytes each; shorter records are padded with 0.
Bytes byterecordfile(const std::vector<Bytes>& records, int size);

// A memory image: FD, segment 9999h, offset 0, length, then the words. The
// length field is 2 * words.size() unless lengthbytes is given.
Bytes memimagebytes(const std::vector<int32_t>& words, int lengthbytes = -1);
// The ".gen" lump: a memory-image header, then the general-data words.
Bytes generaldatalump(const std::vector<int32_t>& words);
// 199 words, all 0 except what a kit-built game needs to start: format
// version 6 (word 95).
std::vector<int32_t> defaultgeneraldata();

// binsize.bin: one unsigned word per binsize id.
Bytes binsizelump(const std::vector<int>& sizes);
constexpr std::array<int, 4> currentbinsizes{120, 84, 32, 34};

// browse.txt: record 0 the long title, record 1 the about line, each 40
// bytes: a length word (at most 38) and the characters.
Bytes browselump(const std::string& title, const std::string& about);

// Text fields inside word records (rec grows as needed).
void setpackedtext(std::vector<int32_t>& rec, int k, const std::string& text);
void setwidetext(std::vector<int32_t>& rec, int k, const std::string& text, int skip = 0);
// Byte text: the length byte at offset, the characters after it.
void setbytetext(Bytes& rec, size_t offset, const std::string& text);
