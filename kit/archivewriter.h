// Writing game archives: each lump is its name (upper case), a 0 byte, the
// size as two little-endian 16-bit halves with the high half first, and the
// data. Also a reader of the archive's index for listing.
#pragma once

#include "lumpset.h"

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

// The name as the archive stores it: folded to upper case. Throws
// std::invalid_argument for a name the player would refuse (empty, ".",
// "..", longer than 50 bytes, or holding "/", "\", NUL or a control byte).
std::string archivelumpname(const std::string& name);

// One entry: name, 0, size field, data.
void writelumpentry(std::ostream& out, const std::string& name, const uint8_t* data, size_t size);
void appendlumpentry(Bytes& archive, const std::string& name, const Bytes& data);

// The whole archive, lumps in the LumpSet's (name) order.
Bytes archivebytes(const LumpSet& lumps);
// Writes the archive to a temporary file beside path and renames it over
// path, so a failed write never leaves half an archive. Throws on failure.
void writearchivefile(const LumpSet& lumps, const std::filesystem::path& path);

// The index of an archive file, read by the player's rules (names folded to
// lower case). Reading stops at the first problem, which goes to *problem.
struct LumpInfo {
    std::string name;
    uint64_t offset = 0;   // of the data
    uint32_t size = 0;
};
std::vector<LumpInfo> readarchiveindex(const std::filesystem::path& path, std::string* problem = nullptr);
