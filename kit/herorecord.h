// Hero records (".dt0", 318 words each) from readable JSON.
#pragma once

#include "lumpset.h"

#include <array>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

constexpr int kitherowords = 318;
extern const char* const herostatkeys[12];

// One hero's record from its JSON object; throws BuildError naming where.
std::array<int32_t, kitherowords> makeherorecord(const nlohmann::json& hero, const std::string& where);
// The whole ".dt0" lump from {"heroes": [...]}.
Bytes makeherolump(const nlohmann::json& doc, const std::string& where);
