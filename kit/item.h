// Item records (".itm", 200 bytes) from readable JSON: the fields text boxes,
// the inventory and the automatic item tags need.
#pragma once

#include "lumpset.h"

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

constexpr int itemrecordbytes = 200;

// {"items": [{"name": ..., ...}]} to the lump; throws BuildError.
Bytes encodeitems(const nlohmann::json& doc);
// Item names (lower case) to item numbers, from DIR/items.json; empty when absent.
std::map<std::string, int> itemnames(const std::filesystem::path& srcdir);
// A JSON value naming an item: its number, or a name from the table.
int itemnumber(const nlohmann::json& v, const std::map<std::string, int>& names, const std::string& where);
