// BAM to MIDI. The output is format 0 with one track at 37 ticks per quarter
// note and no tempo event; BAM channel c plays on MIDI channel c.
//
// A repeat resumes exactly after the label command (for a counted or endless
// jump) and exactly after the endless jump's count byte (for a return), so a
// repeated section is the same bytes the plain flow played.
#include "audio/bam.h"

#include "util/debuglog.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

// Converts BAM songs to single-track MIDI files. convertbam reads a bounded amount of the file and
// passes it to bamtomidi, which checks the signature, lets a BamConverter walk the commands, and
// wraps the finished track in its header. Inside the converter, delays add up until the next event
// writes them as its delta time, and jumps move the read position, so repeated sections are
// written out in full. Problems gather in one text that the caller logs, while whatever was
// converted up to that point is kept.
void writevlq(std::vector<uint8_t>& out, uint32_t value)
{
    // 32 bits need up to five groups of 7. They are collected lowest first and written in reverse,
    // with the top bit set on all but the last: 300 becomes the groups 0x2C, 0x02 and is written
    // as 0x82 0x2C.
    uint8_t groups[5];
    int n = 0;
    do {
        groups[n++] = static_cast<uint8_t>(value & 0x7F);
        value >>= 7;
    } while (value && n < 5);
    while (n-- > 0) out.push_back(static_cast<uint8_t>(groups[n] | (n ? 0x80 : 0)));
}

std::string bamcachename(const std::string& path, uint64_t filesize)
{
    char hex[16];
    // The remainder is at most 4095, so three hex digits at most. A file of 5000 bytes gives 904,
    // written as "388".
    std::snprintf(hex, sizeof hex, "%x", static_cast<unsigned>(filesize % 4096));
    return path + "-" + hex + ".bmd";
}

namespace {
constexpr long none = -1;

struct BamConverter {
    const uint8_t* data = nullptr;
    std::size_t size = 0;
    // Starts after the four signature bytes; bamtomidi has checked that they exist.
    std::size_t pos = 4;
    std::vector<uint8_t> track;
    uint32_t delay = 0;
    std::array<long, 16> label;
    std::array<int, 16> repeat;          // -1: unset
    std::array<uint8_t, 16> lastnote{};  // every channel remembers, so a note-off is always well formed
    long returnpos = none;
    long steplimit = bamsteplimit;
    std::string cut;

    // Reserve for the closing delta and end-of-track event.
    static constexpr std::size_t closing = 4 + 3;

    // Records one kind of problem once; the caller logs the whole list.
    void stop(const std::string& why)
    {
        if (cut.find(why) != std::string::npos) return;
        if (!cut.empty()) cut += "; ";
        cut += why;
    }

    // Writes the pending delay and an event of n bytes; false (and the
    // conversion stops) when the track would pass its bound.
    bool event(std::initializer_list<uint8_t> bytes)
    {
        // Counts the delta time at its largest, 4 bytes, and keeps the closing reserve free, so
        // the end of the track can be written even after the limit was hit.
        if (track.size() + 4 + bytes.size() + closing > bamtracklimit) {
            stop("the MIDI track reached its limit of " + std::to_string(bamtracklimit) + " bytes");
            return false;
        }
        writevlq(track, delay);
        delay = 0;
        track.insert(track.end(), bytes);
        return true;
    }

    bool readbyte(uint8_t& b, const char* what)
    {
        if (pos >= size) {
            stop(std::string("truncated ") + what + " at byte " + std::to_string(size));
            return false;
        }
        b = data[pos++];
        return true;
    }

    void adddelay(uint32_t ticks)
    {
        // Compares by subtraction so that the sum cannot overflow. Keeping the delay at or under
        // largestdelta is also what makes the 4-byte allowance in event() hold.
        if (delay > largestdelta - ticks) {
            delay = largestdelta;
            stop("a delay beyond the largest MIDI delta time was shortened");
            return;
        }
        delay += ticks;
    }

    void run()
    {
        label.fill(none);
        repeat.fill(-1);
        long steps = 0;
        while (pos < size) {
            // Delays and ignored commands count too, so even a loop that writes no event comes to
            // an end.
            if (++steps > steplimit) {
                stop("more than " + std::to_string(steplimit) + " commands (a loop that never ends?)");
                break;
            }
            uint8_t cmd = data[pos++];
            // The low four bits are a channel for notes and instruments, but a label number for
            // commands 5 and 6.
            int c = cmd & 15;
            if (cmd >= 128) {
                // 128 is the shortest delay, 4 ticks, and 255 the longest, 512; 131 gives 16.
                adddelay(4u * (cmd - 127u));
                continue;
            }
            switch (cmd >> 4) {
            case 0:
                return;   // end of song
            case 1: {
                uint8_t note;
                if (!readbyte(note, "note")) return;
                if (note > 127) {
                    stop("a note number above 127 was folded into range");
                    note &= 127;
                }
                if (!event({static_cast<uint8_t>(144 + c), note, 96})) return;
                lastnote[c] = note;
                break;
            }
            case 2:
                if (!event({static_cast<uint8_t>(128 + c), lastnote[c], 64})) return;
                break;
            case 3: {
                // pos never passes size, so the subtraction cannot wrap around.
                if (size - pos < 11) {
                    pos = size;
                    stop("truncated instrument definition");
                    return;
                }
                uint8_t program = static_cast<uint8_t>(bamprogram(data + pos));
                pos += 11;
                if (!event({static_cast<uint8_t>(192 + c), program})) return;
                break;
            }
            case 4:
                break;   // ignored
            case 5:
                if (c == 0 && !event({176, 111, 127})) return;   // the loop-start mark
                // pos is already past the command, so jumping back does not write the loop-start
                // mark a second time.
                label[c] = static_cast<long>(pos);
                break;
            case 6: {
                uint8_t r;
                if (!readbyte(r, "jump")) return;
                // A jump to a label not yet met is skipped, its count byte already consumed.
                if (label[c] == none) break;
                if (r == 255) {
                    // Taken only while no return is pending. When the repeated section reaches
                    // this jump again, it falls through and the song goes on, until command 7
                    // leads back to the byte after the jump.
                    if (returnpos == none) {
                        returnpos = static_cast<long>(pos);
                        pos = static_cast<std::size_t>(label[c]);
                    }
                } else if (r <= 253) {
                    if (repeat[c] < 0) repeat[c] = r;
                    // The count is of extra passes. With r = 2 the first two visits jump back,
                    // leaving 1 and then 0, and the third goes on, so the section plays three
                    // times. Resetting to -1 lets an outer loop run the same jump afresh.
                    if (repeat[c] == 0) {
                        repeat[c] = -1;
                    } else {
                        --repeat[c];
                        pos = static_cast<std::size_t>(label[c]);
                    }
                }
                break;
            }
            case 7:
                // Without a pending return the command does nothing. Clearing the position means
                // each return is used once and a later endless jump can be taken again.
                if (returnpos != none) {
                    pos = static_cast<std::size_t>(returnpos);
                    returnpos = none;
                }
                break;
            }
        }
    }
};

void put32(std::vector<uint8_t>& out, uint32_t v)
{
    // Most significant byte first, as MIDI chunk lengths require: 300 is written as 0, 0, 1, 44.
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
}
} // namespace

bool bamtomidi(const uint8_t* data, std::size_t size, std::vector<uint8_t>& out, std::string& cut, long steplimit)
{
    out.clear();
    cut.clear();
    if (size < 4 || data[0] != 'C' || data[1] != 'B' || data[2] != 'M' || data[3] != 'F') return false;
    BamConverter conv;
    conv.data = data;
    conv.size = size;
    conv.steplimit = steplimit;
    conv.run();
    // The closing event always fits: every event left room for it.
    writevlq(conv.track, conv.delay);
    conv.track.insert(conv.track.end(), {0xFF, 0x2F, 0x00});

    static const uint8_t header[] = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 37, 'M', 'T', 'r', 'k'};
    out.assign(std::begin(header), std::end(header));
    // The length can only be written now that the track is complete, which is why it is built in a
    // buffer of its own.
    put32(out, static_cast<uint32_t>(conv.track.size()));
    out.insert(out.end(), conv.track.begin(), conv.track.end());
    cut = conv.cut;
    return true;
}

void convertbam(const std::string& inpath, const std::string& outpath)
{
    std::string target = outpath.empty() ? inpath + ".mid" : outpath;
    std::ifstream in(inpath, std::ios::binary);
    if (!in) return;
    // One byte more than the limit, so that a file of exactly the limit can be told from a longer
    // one.
    std::vector<uint8_t> bam(baminputlimit + 1);
    in.read(reinterpret_cast<char*>(bam.data()), static_cast<std::streamsize>(bam.size()));
    // A file shorter than the buffer ends the read early; gcount() still gives the bytes that
    // arrived.
    bam.resize(static_cast<std::size_t>(in.gcount()));
    bool toolong = bam.size() > baminputlimit;
    if (toolong) bam.resize(baminputlimit);

    std::vector<uint8_t> midi;
    std::string cut;
    // Returns before the target is touched, so an input that is not BAM leaves an existing output
    // file in place.
    if (!bamtomidi(bam.data(), bam.size(), midi, cut)) return;
    if (toolong) debuglog("BAM conversion: " + inpath + " is longer than " + std::to_string(baminputlimit) +
                          " bytes; only the start was converted");
    if (!cut.empty()) debuglog("BAM conversion of " + inpath + ": " + cut);

    std::error_code ec;
    // The error code overload does not throw, and a target that does not exist is no error.
    std::filesystem::remove(target, ec);
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(midi.data()), static_cast<std::streamsize>(midi.size()));
    if (!out) debuglog("BAM conversion: could not write " + target);
}
