// The 400-byte text box record and its fields.
#include "world/textbox.h"

#include "state/gamestate.h"
#include "state/session.h"
#include "util/debuglog.h"
#include "state/textcodes.h"
#include "world/walkabout.h"

#include <cstdio>
#include <cstring>
#include <memory>

// The buffer is zeroed first, so a missing or short record leaves zeros in the unread part. The
// count returned lets callers tell a short read from a full one.
int readfixedrecord(const std::string& path, int recsize, int i, uint8_t* out)
{
    std::memset(out, 0, static_cast<size_t>(recsize));
    if (i < 0 || recsize <= 0) return 0;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!f) return 0;
    if (std::fseek(f.get(), static_cast<long>(i) * recsize, SEEK_SET) != 0) return 0;
    return static_cast<int>(std::fread(out, 1, static_cast<size_t>(recsize), f.get()));
}

void loadtextboxrecord(int n, uint8_t* rec)
{
    if (n < 0 || n > gen[genword::maxtextbox]) {
        if (n < 0) debuglog("text box " + std::to_string(n) + " does not exist");
        std::memset(rec, 0, textboxbytes);
        std::memcpy(rec, "Invalid textbox", 15);
        return;
    }
    if (readfixedrecord(lumppath("say"), textboxbytes, n, rec) < textboxbytes)
        debuglog("File not found loading record " + std::to_string(n) + " of text boxes");
}

// Joins two bytes, low byte first, as a signed 16-bit value: bytes 254 and 255 give 65534, which
// becomes -2.
static int32_t word16(const uint8_t* rec, int at)
{
    return static_cast<int16_t>(rec[at] | (rec[at + 1] << 8));
}

// Characters up to the first 0 byte, at most len.
static std::string bytetext(const uint8_t* rec, int at, int len)
{
    std::string s;
    for (int i = 0; i < len && rec[at + i] != 0; ++i) s += static_cast<char>(rec[at + i]);
    return s;
}

// The eight 38-byte lines fill bytes 0 to 303, the 21 condition words bytes 305 to 346, and the
// seven look words end exactly at byte 399. Changing a count or offset breaks the fields after it.
void parsetextboxrecord(const uint8_t* rec, int n)
{
    TextBoxState& b = walk.box;
    b.box = n;
    for (int k = 0; k < 8; ++k) {
        std::string line = expandtextcodes(bytetext(rec, 38 * k, 38));
        // Expanding codes can lengthen a line, so it is cut back to 38 characters.
        if (line.size() > 38) line.resize(38);
        b.lines[k] = line;
    }
    for (int k = 0; k < 21; ++k) b.cond[k] = word16(rec, 305 + 2 * k);
    b.answer[0] = bytetext(rec, 349, 15);
    b.answertag[0] = word16(rec, 364);
    b.answer[1] = bytetext(rec, 367, 15);
    b.answertag[1] = word16(rec, 382);
    // Four flags are kept: 1 offers a choice, 2 hides the box behind the text, 4 selects centerbox
    // over centerfuz, and 8 restores the music on closing.
    b.options = rec[348] & 15;
    for (int k = 0; k < 7; ++k) b.extras[k] = word16(rec, 386 + 2 * k);
}
