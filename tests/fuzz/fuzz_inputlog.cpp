// The input-log parser on arbitrary text; a parsed log writes back to itself.
#include "gfx/replay.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Parses the input as a log and, when it is accepted, formats its lines under a fresh header,
// parses that text and traps unless frames and keys come back equal.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<InputLogLine> lines;
    std::string why;
    if (!parseinputlog(std::string(reinterpret_cast<const char*>(data), size), lines, &why)) return 0;
    std::string text = std::string(inputlogheader) + "\n";
    for (const auto& l : lines) text += formatinputlogline(l) + "\n";
    std::vector<InputLogLine> again;
    // The sizes must match before the loop below may index both lists with i.
    if (!parseinputlog(text, again, &why) || again.size() != lines.size()) __builtin_trap();
    for (size_t i = 0; i < lines.size(); ++i)
        if (again[i].frame != lines[i].frame || again[i].keys != lines[i].keys) __builtin_trap();
    return 0;
}
