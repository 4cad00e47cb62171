// The game archive: lumps packed end to end, each a name, a 0 byte, a 4-byte
// size (two little-endian 16-bit halves, high half first) and the data.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Extracts every lump whose lower-cased name matches the lower-cased mask into
// destdir (a directory path; a trailing "/" is optional). Problems go to the
// debug log; lumps extracted before a problem stay.
void extractlumps(const std::string& archive, const std::string& mask, const std::string& destdir);
void unpackarchive(const std::string& archive, const std::string& destdir);

// The archive's wildcard rule ("*" before more mask matches one or more).
bool wildmatch(const std::string& name, const std::string& mask);

// The size field's byte order, shared with the kit's writer.
uint32_t decodelumpsize(const uint8_t bytes[4]);
void encodelumpsize(uint32_t size, uint8_t bytes[4]);

// Path of numbered lump n with letter code (per-map lumps): below 100
// gamebase + ".c" + two digits, else workingdir + "/" + n + "." + code.
std::string numberedlumpname(int n, const std::string& code);

// The archinym step: reads "archinym.lmp" in the working directory (first line,
// lower case, at most 8 characters; else the game file's name without
// directory and extension), sets session.archinym and session.gamebase, and
// sets the window title to the game's display name.
void setarchinym();
// The same rule without the session: the archinym of a game whose
// "archinym.lmp" holds lumptext (null when it has none). A first line that
// was refused as unsafe goes to *unsafe.
std::string archinymof(const std::string* lumptext, const std::string& gamepath, std::string* unsafe = nullptr);

// The lumps of an archive as the unpacker walks them, without writing any.
// complete lists the lumps that would unpack whole (lower-cased names);
// problem is empty when the walk reached the end of the file, else it says
// where it stopped.
struct ArchiveIndex {
    struct Lump {
        std::string name;
        int64_t offset = 0;   // of the data
        uint32_t size = 0;
    };
    std::vector<Lump> complete;
    std::string problem;
};
ArchiveIndex indexarchive(const std::string& archive);
// The data of the first lump called name (lower case) in an archive, at most
// most bytes; false when the archive has no such lump or cannot be read. The
// walk stops at that lump.
bool readarchivelump(const std::string& archive, const std::string& name, size_t most, std::string& out);

// The long title of a game: record `record` (0 the title, 1 the about line) of
// a browse.txt file of 40-byte records, word 0 a length clamped to 0..38 and
// bytes 2..39 the characters. *present tells whether the file exists.
std::string readbrowsetitle(const std::string& path, int record = 0, bool* present = nullptr);
// The window title that setarchinym sets: browse.txt's title when the working
// directory holds one, else the game path.
std::string gamedisplaytitle();
