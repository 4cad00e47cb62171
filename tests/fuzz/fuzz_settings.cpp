// settings.ini as the player reads it: whatever the text, the values are
// in range, and the values written back read the same again.
#include "core/settings.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SettingsText t = parsesettings(std::string_view(reinterpret_cast<const char*>(data), size));
    const PlayerSettings& v = t.values;
    if (v.zoom < 1 || v.zoom > 3 || v.music < 0 || v.music > 100 || v.sound < 0 || v.sound > 100) __builtin_trap();
    if (!t.problem.empty() && !(v == PlayerSettings{})) __builtin_trap();
    SettingsText again = parsesettings(formatsettings(v));
    if (!again.problem.empty() || !(again.values == v)) __builtin_trap();
    return 0;
}
