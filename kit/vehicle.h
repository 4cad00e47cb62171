// Vehicle records (".veh", 80 bytes each) from readable JSON.
#pragma once

#include "lumpset.h"
#include "world/vehicle.h"

#include <nlohmann/json.hpp>

Bytes encodevehicle(const nlohmann::json& v, const std::string& where);
Bytes encodevehicles(const nlohmann::json& doc);
