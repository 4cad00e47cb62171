/*
 * Checks values read from JSON and packs finished records into bytes. The where text passed to the
 * checks names the place in the source, and a failed check ends in a BuildError that starts with
 * it. Values are gathered as int32_t words of which only the low 16 bits count, and recordbytes
 * writes these low byte first.
 */
#include "battlejson.h"

#include "recordwriter.h"

#include <fstream>

namespace battlejson {

void fail(const std::string& where, const std::string& what) { throw BuildError(where + ": " + what); }

int number(const nlohmann::json& v, const std::string& where, int lo, int hi)
{
    if (!v.is_number_integer()) fail(where, "must be a whole number");
    const long long n = v.get<long long>();
    if (n < lo || n > hi) fail(where, "is outside " + std::to_string(lo) + ".." + std::to_string(hi));
    return static_cast<int>(n);
}

int choice(const nlohmann::json& v, const std::string& where, const std::vector<std::pair<const char*, int>>& names)
{
    // A plain number need not match a listed value; it only has to fit -32768..32767.
    if (v.is_number_integer()) return number(v, where);
    if (v.is_string()) {
        for (auto& [n, value] : names)
            if (v.get<std::string>() == n) return value;
    }
    std::string list;
    for (auto& [n, value] : names) list += (list.empty() ? "" : ", ") + std::string(n);
    fail(where, "is a number or one of " + list);
}

void setbit(std::vector<int32_t>& words, int first, int b)
{
    // With first 10 and b 20, bit 4 of word 11 is set. A list that is too short grows with zeros.
    const size_t at = static_cast<size_t>(first + b / 16);
    if (words.size() <= at) words.resize(at + 1, 0);
    words[at] |= 1 << (b % 16);
}

void onlykeys(const nlohmann::json& obj, const std::string& where, const std::vector<const char*>& keys)
{
    if (!obj.is_object()) fail(where, "must be an object");
    for (auto& [k, v] : obj.items()) {
        bool ok = false;
        for (const char* n : keys) ok = ok || k == n;
        if (!ok) fail(where, "unknown field \"" + k + "\"");
    }
}

nlohmann::json readsource(const BuildContext& ctx, const char* name)
{
    auto p = ctx.srcdir / name;
    if (!std::filesystem::exists(p)) return nullptr;
    std::ifstream f(p);
    try {
        return nlohmann::json::parse(f);
    } catch (const nlohmann::json::exception& e) {
        throw BuildError(std::string(name) + ": " + e.what());
    }
}

Bytes recordbytes(const std::vector<std::vector<int32_t>>& records, int words)
{
    Bytes out;
    for (const auto& r : records) {
        for (int k = 0; k < words; ++k) {
            // Short records are filled up with zeros and long ones are cut at words. The value -2
            // is written as 254, 255.
            const int32_t w = k < static_cast<int>(r.size()) ? r[static_cast<size_t>(k)] : 0;
            out.push_back(static_cast<uint8_t>(w & 255));
            out.push_back(static_cast<uint8_t>((static_cast<uint32_t>(w) >> 8) & 255));
        }
    }
    return out;
}

}  // namespace battlejson
