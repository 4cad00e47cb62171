/*
 * Keeps callbacks in a map by section name, runs them in name order on one shared JSON object, and
 * writes the result to a file.
 */
#include "state/dumpstate.h"

#include "util/debuglog.h"

#include <fstream>
#include <map>

namespace {
std::map<std::string, DumpSection::Fn>& sections()
{
    // Built on first use, so sections registered by static objects elsewhere find it ready.
    static std::map<std::string, DumpSection::Fn> s;
    return s;
}
}

DumpSection::DumpSection(const char* name, Fn fn) { sections()[name] = fn; }

nlohmann::json dumpstate()
{
    nlohmann::json j = nlohmann::json::object();
    for (auto& [name, fn] : sections()) fn(j);
    return j;
}

bool writedumpstate(const std::string& path)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        debuglog("could not write state dump " + path);
        return false;
    }
    // Game text is 8-bit; replace what is not valid UTF-8 rather than fail.
    out << dumpstate().dump(1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    return static_cast<bool>(out);
}
