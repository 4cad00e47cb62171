// Shop records (".sho", 40 bytes) and their stock entries (".stf", 50
// entries a shop) from shops.json.
#pragma once

#include "lumpset.h"

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

struct ShopLumps {
    Bytes sho, stf;
};

// {"shops": [...]} to both lumps; entrybytes is the stored stock-entry size
// (binsize id 1). Item and hero names are looked up in the tables given;
// an item entry without a "saleprice" buys back at half the item's value
// from itemvalues (0 for an item not in it).
ShopLumps encodeshops(const nlohmann::json& doc, int entrybytes, const std::map<std::string, int>& items,
                      const std::map<std::string, int>& heroes, const std::vector<int>& itemvalues = {});
