// The notation compiler. Each channel line of a block is monophonic; the lines
// of a block are merged by time into one BAM stream: at equal times note-offs
// come before note-ons, so a channel's next note never cuts itself short.
#include "bam.h"

#include "audio/bam.h"
#include "buildsteps.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <sstream>

namespace {
// A note-on or note-off, timed in steps from the start of its block. order and seq decide between
// events at the same time.
struct Event {
    long time;
    int order;   // 0 note-off, 1 note-on
    int seq;
    Bytes bytes;
};

// The state of one compilation. Statements write to out at once, while channel lines wait in block
// until flushblock merges them. blocklines holds the source line of each entry in block, so the
// two must grow and be cleared together.
struct Compiler {
    std::string source;
    int line = 0;
    Bytes out{'C', 'B', 'M', 'F'};
    std::vector<std::vector<std::string>> block;   // pending channel lines (tokens)
    std::vector<int> blocklines;

    // Errors in channel lines are found at the flush, when line has already moved on, so
    // flushblock passes the stored line number in at.
    [[noreturn]] void fail(const std::string& why, int at = -1) const
    {
        throw BuildError(source + ":" + std::to_string(at < 0 ? line : at) + ": " + why);
    }

    long number(const std::string& t, long lo, long hi, const char* what, int at = -1) const
    {
        // Nine digits fit even a 32-bit long, so stol cannot overflow.
        if (t.empty() || t.size() > 9 || !std::all_of(t.begin(), t.end(), ::isdigit))
            fail(std::string("expected ") + what + ", found \"" + t + "\"", at);
        long v = std::stol(t);
        if (v < lo || v > hi)
            fail(std::string(what) + " " + t + " is outside " + std::to_string(lo) + ".." + std::to_string(hi), at);
        return v;
    }

    // Writes a pause as bytes 128 to 255, which stand for 1 to 128 steps. 300 steps become 255,
    // 255, 171 (128 + 128 + 44), and 0 steps write nothing.
    void wait(long steps)
    {
        while (steps > 128) {
            out.push_back(255);
            steps -= 128;
        }
        if (steps > 0) out.push_back(static_cast<uint8_t>(127 + steps));
    }

    // A note name such as C4, F#3, Bb2 (C4 is 60), or n60; -1 for a rest "r".
    int pitch(const std::string& t, int at) const
    {
        if (t == "r" || t == "R") return -1;
        if (t.size() > 1 && (t[0] == 'n' || t[0] == 'N')) return static_cast<int>(number(t.substr(1), 0, 127, "note number", at));
        static const int semis[] = {9, 11, 0, 2, 4, 5, 7};   // A B C D E F G
        char l = static_cast<char>(std::toupper(static_cast<unsigned char>(t.empty() ? '?' : t[0])));
        if (l < 'A' || l > 'G') fail("bad note \"" + t + "\"", at);
        int p = semis[l - 'A'];
        std::size_t i = 1;
        if (i < t.size() && t[i] == '#') { ++p; ++i; }
        else if (i < t.size() && t[i] == 'b') { --p; ++i; }
        long oct = number(t.substr(i), 0, 9, "octave", at);
        // Octaves start at C: C4 gives (4 + 1) * 12 + 0 = 60 and Bb2 gives 3 * 12 + 10 = 46. Names
        // reach from Cb0 (11) to G9 (127); lower notes need the n form.
        int n = static_cast<int>((oct + 1) * 12 + p);
        if (n < 0 || n > 127) fail("note \"" + t + "\" is outside the MIDI range", at);
        return n;
    }

    // Times each pending line from 0 on its own, sorts all events together and writes them with
    // waits for the gaps. The single line "0: C4/4 r/4" becomes 16, 60, 131, 32, 131.
    void flushblock()
    {
        if (block.empty()) return;
        std::vector<Event> events;
        long blockend = 0;
        int seq = 0;
        std::array<bool, 16> used{};
        for (std::size_t b = 0; b < block.size(); ++b) {
            const auto& toks = block[b];
            int at = blocklines[b];
            std::string head = toks[0];
            int ch = static_cast<int>(number(head.substr(0, head.size() - 1), 0, 15, "channel", at));
            // A channel sounds one note at a time: a note-off ends its last note.
            if (used[ch]) fail("channel " + std::to_string(ch) + " has two lines in one block", at);
            used[ch] = true;
            // A length holds until the next one on the same line: "C4/8 D4 r/2" lasts 8, 8 and 2
            // steps. Every line starts again with 4.
            long t = 0, len = 4;
            for (std::size_t k = 1; k < toks.size(); ++k) {
                std::string tok = toks[k];
                auto slash = tok.find('/');
                if (slash != std::string::npos) {
                    len = number(tok.substr(slash + 1), 1, 100000, "length", at);
                    tok = tok.substr(0, slash);
                }
                int p = pitch(tok, at);
                if (p >= 0) {
                    events.push_back({t, 1, seq++, {static_cast<uint8_t>(16 + ch), static_cast<uint8_t>(p)}});
                    events.push_back({t + len, 0, seq++, {static_cast<uint8_t>(32 + ch)}});
                }
                t += len;
            }
            blockend = std::max(blockend, t);
        }
        std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
            return a.time != b.time ? a.time < b.time : a.order != b.order ? a.order < b.order : a.seq < b.seq;
        });
        long now = 0;
        for (const auto& e : events) {
            wait(e.time - now);
            now = e.time;
            out.insert(out.end(), e.bytes.begin(), e.bytes.end());
        }
        // Rests at the end have no event of their own. This wait makes the block last as long as
        // its longest line, so what follows starts on time.
        wait(blockend - now);
        block.clear();
        blocklines.clear();
    }

    void statement(const std::vector<std::string>& t)
    {
        const std::string& w = t[0];
        if (w.size() > 1 && w.back() == ':') {
            block.push_back(t);
            blocklines.push_back(line);
            return;
        }
        // A statement that is not a channel line ends the block, so that its bytes land after the
        // notes written above it.
        flushblock();
        auto args = [&](std::size_t n) {
            if (t.size() != n + 1) fail("\"" + w + "\" takes " + std::to_string(n) + " argument(s)");
        };
        if (w == "instrument") {
            args(2);
            int ch = static_cast<int>(number(t[1], 0, 15, "channel"));
            int prog = static_cast<int>(number(t[2], 0, 127, "program"));
            out.push_back(static_cast<uint8_t>(48 + ch));
            // The bank's whole entry for the program goes into the stream, not the program number.
            const auto& def = bamBankA()[prog];
            out.insert(out.end(), def.begin(), def.end());
        } else if (w == "label") {
            args(1);
            out.push_back(static_cast<uint8_t>(80 + number(t[1], 0, 15, "label")));
        } else if (w == "jump") {
            args(2);
            int l = static_cast<int>(number(t[1], 0, 15, "label"));
            // "forever" is stored as 255, which no counted repeat can produce because counts stop
            // at 253.
            int count = t[2] == "forever" ? 255 : static_cast<int>(number(t[2], 0, 253, "repeat count"));
            out.push_back(static_cast<uint8_t>(96 + l));
            out.push_back(static_cast<uint8_t>(count));
        } else if (w == "return") {
            args(0);
            out.push_back(112);
        } else if (w == "wait") {
            args(1);
            wait(number(t[1], 1, 100000, "length"));
        } else if (w == "end") {
            args(0);
            out.push_back(0);
        } else {
            fail("unknown statement \"" + w + "\"");
        }
    }
};
} // namespace

Bytes compilebamtext(const std::string& text, const std::string& sourcename)
{
    Compiler c;
    c.source = sourcename;
    std::istringstream in(text);
    std::string raw;
    while (std::getline(in, raw)) {
        ++c.line;
        if (auto hash = raw.find('#'); hash != std::string::npos) {
            // '#' after a note letter is a sharp; a comment starts at a '#'
            // that begins a word.
            std::size_t i = 0;
            // In "0: F#3 # bass" the first # follows a letter and stays, while the second follows
            // a space and cuts the line. If no # begins a word, i reaches the end and nothing is
            // cut.
            for (; i < raw.size(); ++i)
                if (raw[i] == '#' && (i == 0 || std::isspace(static_cast<unsigned char>(raw[i - 1])))) break;
            raw.resize(i);
        }
        std::istringstream words(raw);
        std::vector<std::string> t;
        for (std::string w; words >> w;) t.push_back(w);
        // A line with nothing but a comment is empty by now, so it ends a block too.
        if (t.empty()) {
            c.flushblock();   // a blank line ends a block
            continue;
        }
        c.statement(t);
    }
    // The text may stop without a blank line, which leaves its last block pending. The closing 0
    // is added in every case, so an empty text gives CBMF and a single 0.
    c.flushblock();
    c.out.push_back(0);
    return c.out;
}

Bytes bamfromsource(const Bytes& source, const std::string& sourcename)
{
    if (source.size() >= 4 && source[0] == 'C' && source[1] == 'B' && source[2] == 'M' && source[3] == 'F')
        return source;
    return compilebamtext(std::string(source.begin(), source.end()), sourcename);
}
