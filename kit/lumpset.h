// The lumps of a game being built, by name, before they are written out as an
// archive. Names are kept as given; the archive writer folds them to upper case.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

struct LumpSet {
    std::map<std::string, Bytes> lumps;   // lower-case name -> contents
    void add(const std::string& name, Bytes data);
    bool has(const std::string& name) const;
};
