// The player's own command-line options and the directory-search pattern
// match: arguments separated by NUL bytes; the first one is also matched as
// a pattern against each of the others.
#include "core/options.h"
#include "platform/fs.h"

#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<std::string> args(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) args.emplace_back();
        else args.back() += static_cast<char>(data[i]);
    }
    ParsedOptions p = parseplayeroptions(args);
    if (p.action == ParsedOptions::Action::run && p.rest.size() > args.size()) __builtin_trap();
    for (size_t i = 1; i < args.size(); ++i) platform::patternmatch(args[i], args[0]);
    return 0;
}
