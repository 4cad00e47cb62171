// Replacing a file so that a crash, a full disk or a killed process leaves
// either the old file or the new one, never a mixture: the new bytes go to a
// temporary file in the same directory, are flushed to the disk, and the
// temporary file takes the old one's place in one step; then the directory
// is flushed so that the change of names itself survives a power cut.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// False, with the reason in why, when any step fails; the old file (if any)
// is then as it was and no temporary file is left behind. Replacing a file
// that exists keeps a spare file beside it (sparefilename), which the next
// replacement writes over and swaps in; it holds nothing to be read.
bool replacefile(const std::string& path, const std::vector<uint8_t>& bytes, std::string& why);
// The hidden spare beside path: "dir/name" gives "dir/.name.spare".
std::string sparefilename(const std::string& path);

// The whole file; false when it exists but cannot be read. A missing file is
// empty and true with exists = false.
bool readwholefile(const std::string& path, std::vector<uint8_t>& bytes, bool& exists);

// True when this user may create files in dir.
bool dirwritable(const std::string& dir);

// Called between writing and renaming; tests use it to stop a save halfway.
extern void (*replacefilehook)(const std::string& temppath);

} // namespace platform
