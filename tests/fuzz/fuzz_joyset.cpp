// The joystick configuration parser on arbitrary text.
#include "gfx/input.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::array<int32_t, 15> record{};
    parsejoyset(std::string(reinterpret_cast<const char*>(data), size), record);
    // Button settings always name one of the two button fields.
    if (record[joyfield::usebutton] != 0 && (record[joyfield::usebutton] < 2 || record[joyfield::usebutton] > 3))
        __builtin_trap();
    std::array<int32_t, 15> back{};
    parsejoyset(formatjoyset(record), back);
    return 0;
}
