/*
 * Stores and finds lumps under lower-case names, so adding a name again in any case replaces its
 * contents.
 */
#include "lumpset.h"

#include <algorithm>
#include <cctype>

static std::string lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

void LumpSet::add(const std::string& name, Bytes data) { lumps[lower(name)] = std::move(data); }
bool LumpSet::has(const std::string& name) const { return lumps.count(lower(name)) != 0; }
