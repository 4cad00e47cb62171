// vdkit bam2midi: a preview of a song as the player will hear it, converted by
// the player's own code. vdkit bam: the notation compiled to a BAM file.
#include "bam.h"
#include "buildsteps.h"
#include "kitcommands.h"

#include "audio/bam.h"

#include <cstdio>
#include <fstream>
#include <iterator>

namespace {
// Returns false when the file cannot be opened; an empty file gives true and an empty out.
bool readall(const std::string& path, Bytes& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// An existing file is replaced. If the path cannot be opened, the stream is already failed, so the
// write does nothing and false comes back.
bool writeall(const std::string& path, const Bytes& data)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    return static_cast<bool>(out);
}

// Reads a song source as BAM bytes; prints the problem and returns false.
bool loadbam(const std::string& path, Bytes& bam)
{
    Bytes src;
    if (!readall(path, src)) {
        std::fprintf(stderr, "vdkit: cannot read %s\n", path.c_str());
        return false;
    }
    // A BuildError ends here as a message and false, so both commands can return 1 without
    // printing anything more.
    try {
        bam = bamfromsource(src, path);
    } catch (const BuildError& e) {
        std::fprintf(stderr, "vdkit: %s\n", e.what());
        return false;
    }
    return true;
}

// Returns 2 for wrong usage, 1 when loading or writing fails and 0 otherwise; a shortened song
// still counts as success.
int runbam2midi(const std::vector<std::string>& a)
{
    if (a.size() != 2) {
        std::fprintf(stderr, "usage: vdkit bam2midi IN.bam OUT.mid\n");
        return 2;
    }
    Bytes bam, midi;
    if (!loadbam(a[0], bam)) return 1;
    // bamtomidi gets at most baminputlimit bytes. A longer song is cut to that size after the
    // message, and the rest of the command runs as usual.
    if (bam.size() > baminputlimit) {
        std::fprintf(stderr, "vdkit: %s is longer than the player converts (%zu bytes)\n", a[0].c_str(), baminputlimit);
        bam.resize(baminputlimit);
    }
    std::string cut;
    bamtomidi(bam.data(), bam.size(), midi, cut);
    // A non-empty cut is only a warning and does not stop the write below.
    if (!cut.empty()) std::fprintf(stderr, "vdkit: warning: %s: %s\n", a[0].c_str(), cut.c_str());
    if (!writeall(a[1], midi)) {
        std::fprintf(stderr, "vdkit: cannot write %s\n", a[1].c_str());
        return 1;
    }
    return 0;
}

// Loads its input as bam2midi does, but writes the whole song: baminputlimit plays no part here.
int runbam(const std::vector<std::string>& a)
{
    if (a.size() != 2) {
        std::fprintf(stderr, "usage: vdkit bam SONG.bamtext OUT.bam\n");
        return 2;
    }
    Bytes bam;
    if (!loadbam(a[0], bam)) return 1;
    if (!writeall(a[1], bam)) {
        std::fprintf(stderr, "vdkit: cannot write %s\n", a[1].c_str());
        return 1;
    }
    return 0;
}

KitCommand reg1("bam2midi", "bam2midi IN.bam|IN.bamtext OUT.mid", "convert a BAM song to MIDI as the player does", runbam2midi);
KitCommand reg2("bam", "bam SONG.bamtext OUT.bam", "compile a song from the BAM notation", runbam);
} // namespace
