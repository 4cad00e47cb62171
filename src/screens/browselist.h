// The file browser's listing: drives, the root and the directories of the
// current path, its subdirectories and the games in it, in the browser's
// order. Paths use "/"; a path in the browser always ends in "/".
#pragma once

#include "platform/fs.h"

#include <functional>
#include <string>
#include <vector>

namespace browsekind {
constexpr int drive = 0, ancestor = 1, subdir = 2, game = 3, root = 4;
}

struct BrowseEntry {
    std::string filename;   // what paths are built from (a directory's name ends in "/")
    std::string caption;    // what the list shows
    std::string about;      // games: the about line of browse.txt
    int kind = browsekind::drive;
};

constexpr int browsemaxentries = 256;

struct BrowseListing {
    std::vector<BrowseEntry> entries;   // at most browsemaxentries
    // Set when the listing could not be made as asked ("Disk not readable",
    // "Directory not readable"); the info bar shows it.
    std::string problem;
};

// Builds the listing of path (which the build may empty, when the drive that
// holds it cannot be read). tick runs after each drive, directory and game
// found, so that a long read shows progress. Hidden game archives are listed
// only with showhidden; hidden directories always are.
BrowseListing buildlisting(std::string& path, bool showhidden, const std::function<void()>& tick = {});
// The same with the machine's drives given (tests give drives of their own).
BrowseListing buildlisting(std::string& path, bool showhidden, const std::function<void()>& tick,
                           const std::vector<platform::Drive>& drives);

// Captions compare lower-cased, character by character; a prefix comes first.
bool captionbefore(const std::string& a, const std::string& b);
// The browser's sort: from the first subdirectory or game on, by caption,
// then subdirectories before games; drives, root and directories stay.
void sortlisting(std::vector<BrowseEntry>& entries);
// Where the cursor starts: the first game, else the current directory.
int startcursor(const std::vector<BrowseEntry>& entries);
// The path that choosing entry `at` (the root or a directory of the path) opens.
std::string pathupto(const std::vector<BrowseEntry>& entries, int at);
// The caption a kind shows in the info bar when the cursor is on it.
std::string kindinfo(const BrowseEntry& e);
