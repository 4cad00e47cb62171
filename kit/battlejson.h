// Small helpers shared by the kit's battle record writers (enemies, attacks,
// formations): checked whole numbers, named choices and bit lists.
#pragma once

#include "buildsteps.h"

#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

namespace battlejson {

[[noreturn]] void fail(const std::string& where, const std::string& what);
// A whole number within lo..hi.
int number(const nlohmann::json& v, const std::string& where, int lo = -32768, int hi = 32767);
// A number, or one of the names (name i stands for values[i]).
int choice(const nlohmann::json& v, const std::string& where, const std::vector<std::pair<const char*, int>>& names);
// Sets bit b of the words starting at words[first] (16 bits a word).
void setbit(std::vector<int32_t>& words, int first, int b);
// Rejects keys of an object that are not in the list.
void onlykeys(const nlohmann::json& obj, const std::string& where, const std::vector<const char*>& keys);
// A JSON file of the source directory, or null when it is absent.
nlohmann::json readsource(const BuildContext& ctx, const char* name);
// The bytes of word records of `words` words each.
Bytes recordbytes(const std::vector<std::vector<int32_t>>& records, int words);

}  // namespace battlejson

// The three writers, for tests and the build steps.
Bytes encodeenemies(const nlohmann::json& doc, const std::filesystem::path& srcdir);
// The ".dt6" lump and "attack.bin" (extension records of extbytes bytes).
std::pair<Bytes, Bytes> encodeattacks(const nlohmann::json& doc, const std::filesystem::path& srcdir, int extbytes);
// The ".for" and ".efs" lumps.
std::pair<Bytes, Bytes> encodeformations(const nlohmann::json& doc);
