/*
 * Builds game files and record fields as byte buffers. Words are written through putword, which
 * grows its buffer on demand, while the record writers allocate the whole zeroed file first and
 * then fill each record at its fixed place. The text setters work on a single record in memory,
 * whose vector can then be passed to the matching record writer. Input that would overrun a fixed
 * record or a checked field throws std::invalid_argument.
 */
#include "recordwriter.h"

#include <stdexcept>

// Bits above the low 16 are dropped without an error, so 65537 is stored as 1; callers that care
// about the range must check it first.
void putword(Bytes& out, size_t byteoffset, int32_t value)
{
    // Only ever grows the buffer; a gap before the offset is filled with 0.
    if (out.size() < byteoffset + 2) out.resize(byteoffset + 2, 0);
    const uint32_t w = static_cast<uint32_t>(value);
    out[byteoffset] = static_cast<uint8_t>(w & 255);
    out[byteoffset + 1] = static_cast<uint8_t>((w >> 8) & 255);
}

Bytes wordbytes(const std::vector<int32_t>& words)
{
    Bytes out;
    out.reserve(words.size() * 2);
    for (size_t k = 0; k < words.size(); ++k) putword(out, 2 * k, words[k]);
    return out;
}

Bytes wordrecordfile(const std::vector<std::vector<int32_t>>& records, int words)
{
    if (words <= 0) throw std::invalid_argument("records must have at least one word");
    Bytes out(records.size() * static_cast<size_t>(words) * 2, 0);
    for (size_t r = 0; r < records.size(); ++r) {
        if (records[r].size() > static_cast<size_t>(words))
            throw std::invalid_argument("record " + std::to_string(r) + " has " + std::to_string(records[r].size()) +
                                        " words, more than " + std::to_string(words));
        // Record r starts at word r * words: with 10 words a record, word 3 of record 2 is word
        // 23, at byte 46.
        for (size_t k = 0; k < records[r].size(); ++k) putword(out, (r * static_cast<size_t>(words) + k) * 2, records[r][k]);
    }
    return out;
}

Bytes byterecordfile(const std::vector<Bytes>& records, int size)
{
    if (size <= 0) throw std::invalid_argument("records must have at least one byte");
    Bytes out(records.size() * static_cast<size_t>(size), 0);
    for (size_t r = 0; r < records.size(); ++r) {
        if (records[r].size() > static_cast<size_t>(size))
            throw std::invalid_argument("record " + std::to_string(r) + " has " + std::to_string(records[r].size()) +
                                        " bytes, more than " + std::to_string(size));
        std::copy(records[r].begin(), records[r].end(), out.begin() + static_cast<std::ptrdiff_t>(r * size));
    }
    return out;
}

Bytes memimagebytes(const std::vector<int32_t>& words, int lengthbytes)
{
    // A given length wins over the word count: the data is cut or padded with 0 to fit it. Ten
    // words with lengthbytes 30 give 20 bytes of data and 10 zeros.
    const int length = lengthbytes < 0 ? static_cast<int>(words.size() * 2) : lengthbytes;
    Bytes out{253, 0x99, 0x99, 0, 0};
    // Extends the five bytes to the full seven-byte header.
    putword(out, 5, length);
    Bytes data = wordbytes(words);
    data.resize(static_cast<size_t>(length), 0);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

Bytes generaldatalump(const std::vector<int32_t>& words) { return memimagebytes(words); }

std::vector<int32_t> defaultgeneraldata()
{
    std::vector<int32_t> g(199, 0);
    g[95] = 6;
    return g;
}

Bytes binsizelump(const std::vector<int>& sizes)
{
    Bytes out;
    for (size_t k = 0; k < sizes.size(); ++k) {
        // Checked here because putword would store 65536 as 0.
        if (sizes[k] < 0 || sizes[k] > 65535) throw std::invalid_argument("binsize " + std::to_string(k) + " out of range");
        putword(out, 2 * k, sizes[k]);
    }
    return out;
}

Bytes browselump(const std::string& title, const std::string& about)
{
    // 38 characters and the length word fill a 40-byte record exactly; a longer title would run
    // into the second record at byte 40.
    if (title.size() > 38 || about.size() > 38)
        throw std::invalid_argument("browse.txt texts hold at most 38 characters");
    Bytes out(80, 0);
    putword(out, 0, static_cast<int32_t>(title.size()));
    std::copy(title.begin(), title.end(), out.begin() + 2);
    putword(out, 40, static_cast<int32_t>(about.size()));
    std::copy(about.begin(), about.end(), out.begin() + 42);
    return out;
}

// Two characters share a word, the first in the low byte: "AB" becomes 0x4241.
void setpackedtext(std::vector<int32_t>& rec, int k, const std::string& text)
{
    // The length word plus the character words, rounded up: three characters need two words.
    const size_t need = static_cast<size_t>(k) + 1 + (text.size() + 1) / 2;
    if (rec.size() < need) rec.resize(need, 0);
    rec[static_cast<size_t>(k)] = static_cast<int32_t>(text.size());
    for (size_t j = 0; j < text.size(); ++j) {
        int32_t& w = rec[static_cast<size_t>(k) + 1 + j / 2];
        const int32_t c = static_cast<unsigned char>(text[j]);
        // Replaces only one half of the word, so after an odd-length text the last high byte keeps
        // its earlier content.
        w = (j % 2 == 0) ? ((w & 0xff00) | c) : ((w & 0xff) | (c << 8));
    }
}

// One character per word. The skip words between length and text are left as they are: with k = 4
// and skip = 1 the length is at word 4 and the text starts at word 6.
void setwidetext(std::vector<int32_t>& rec, int k, const std::string& text, int skip)
{
    const size_t need = static_cast<size_t>(k + skip) + 1 + text.size();
    if (rec.size() < need) rec.resize(need, 0);
    rec[static_cast<size_t>(k)] = static_cast<int32_t>(text.size());
    for (size_t j = 0; j < text.size(); ++j)
        rec[static_cast<size_t>(k + skip) + 1 + j] = static_cast<unsigned char>(text[j]);
}

void setbytetext(Bytes& rec, size_t offset, const std::string& text)
{
    // The length has to fit its single byte.
    if (text.size() > 255) throw std::invalid_argument("byte text longer than 255 characters");
    if (rec.size() < offset + 1 + text.size()) rec.resize(offset + 1 + text.size(), 0);
    rec[offset] = static_cast<uint8_t>(text.size());
    std::copy(text.begin(), text.end(), rec.begin() + static_cast<std::ptrdiff_t>(offset + 1));
}
