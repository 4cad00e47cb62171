// --dump-state FILE: the game state written as JSON when the program ends.
// Each module adds its own keys by registering a section:
//   static DumpSection reg("map", [](nlohmann::json& j) { j["map"] = ...; });
#pragma once

#include <nlohmann/json.hpp>
#include <string>

struct DumpSection {
    using Fn = void (*)(nlohmann::json& out);
    DumpSection(const char* name, Fn fn);
};

// Builds the whole document from every registered section.
nlohmann::json dumpstate();
// Writes dumpstate() to path; returns false (and logs) when it cannot.
bool writedumpstate(const std::string& path);
