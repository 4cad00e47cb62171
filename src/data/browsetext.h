// browse.txt as the file browser reads it from a game it has not opened:
// 40-byte records, word 0 a length clamped to 0..38, bytes 2..39 the text;
// record 0 the long title, record 1 the about line.
#pragma once

#include <string>
#include <string_view>

struct BrowseText {
    bool present = false;   // the game has a browse.txt
    std::string title, about;
};

// The two records of a browse.txt image; bytes missing at the end read as 0.
BrowseText parsebrowsetext(std::string_view bytes);

// browse.txt of a game archive (its lump) or of an unpacked game folder (its
// file). Reads at most the two records; never blocks on something that is
// not a regular file, and a game that cannot be read has none.
BrowseText gamebrowsetext(const std::string& gamepath, bool folder);
