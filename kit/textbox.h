// Text box records (".say", 400 bytes each) from readable JSON with the
// choices and effects spelled out by name.
#pragma once

#include "lumpset.h"

#include <map>
#include <nlohmann/json.hpp>
#include <string>

constexpr int textboxrecordbytes = 400;

// A condition: "always", "never", "tag N", "not tag N", or a raw number.
int textboxcondition(const nlohmann::json& v, const std::string& where);
// One box to its 400 bytes; items may be named from the item table.
Bytes encodetextbox(const nlohmann::json& box, const std::map<std::string, int>& items, const std::string& where);
// {"boxes": [...]} to the whole lump (box n at record n; gaps are empty boxes).
Bytes encodetextboxes(const nlohmann::json& doc, const std::map<std::string, int>& items);
