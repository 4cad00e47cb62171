// Vehicle records (".veh", 80 bytes each) from readable JSON.
#pragma once

#include "lumpset.h"

#include <nlohmann/json.hpp>

constexpr int vehiclerecordbytes = 80;

Bytes encodevehicle(const nlohmann::json& v, const std::string& where);
Bytes encodevehicles(const nlohmann::json& doc);
