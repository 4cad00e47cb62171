// The built-in key tables: the key map, the US keyboard character map and
// the key names that input logs use.
#include "gfx/input.h"
#include "gfx/replay.h"
#include "state/gamestate.h"

#include <cctype>
#include <map>

namespace {

constexpr std::array<int32_t, 13> keymapdefaults{72, 80, 75, 77, 57, 28, 29, 1, 56, 1, 15, 36, 51};

// Scancodes 2-53, unshifted then shifted; a blank means no character.
constexpr const char* unshifted = "1234567890-=  qwertyuiop[]  asdfghjkl;'` \\zxcvbnm,./";
constexpr const char* shifted = "!@#$%^&*()_+  QWERTYUIOP{}  ASDFGHJKL:\"~ |ZXCVBNM<>?";

struct KeyName {
    int code;
    const char* name;
};
constexpr KeyName names[] = {
    {1, "esc"}, {12, "minus"}, {13, "equals"}, {14, "backspace"}, {15, "tab"},
    {26, "lbracket"}, {27, "rbracket"}, {28, "enter"}, {29, "ctrl"}, {39, "semicolon"},
    {40, "quote"}, {41, "grave"}, {42, "lshift"}, {43, "backslash"}, {51, "comma"},
    {52, "period"}, {53, "slash"}, {54, "rshift"}, {55, "kpmultiply"}, {56, "alt"},
    {57, "space"}, {58, "capslock"}, {69, "pause"}, {70, "scrolllock"}, {71, "home"},
    {72, "up"}, {73, "pageup"}, {74, "kpminus"}, {75, "left"}, {76, "kp5"}, {77, "right"},
    {78, "kpplus"}, {79, "end"}, {80, "down"}, {81, "pagedown"}, {82, "insert"},
    {83, "delete"}, {87, "f11"}, {88, "f12"},
};

} // namespace

void defaultkeymap()
{
    for (size_t i = 0; i < keymapdefaults.size(); ++i) ctrlmap[i] = keymapdefaults[i];
}

void buildcharmap()
{
    for (auto& e : charmap) e = {0, 0};
    for (int k = 2; k <= 53; ++k) {
        char u = unshifted[k - 2], s = shifted[k - 2];
        charmap[static_cast<size_t>(k)][0] = u == ' ' ? 0 : static_cast<unsigned char>(u);
        charmap[static_cast<size_t>(k)][1] = s == ' ' ? 0 : static_cast<unsigned char>(s);
    }
}

std::string keyname(int k)
{
    for (const auto& n : names)
        if (n.code == k) return n.name;
    if (k >= 59 && k <= 68) return "f" + std::to_string(k - 58);
    // Letters and digits name themselves.
    if (k >= 2 && k <= 53) {
        char u = unshifted[k - 2];
        if (std::isalnum(static_cast<unsigned char>(u))) return std::string(1, u);
    }
    return std::to_string(k);
}

int keybyname(const std::string& raw)
{
    std::string name;
    for (char c : raw) name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name.empty()) return 0;
    bool digits = true;
    for (char c : name) digits = digits && c >= '0' && c <= '9';
    // A single digit is the digit key; longer numbers are scancodes.
    if (digits && name.size() > 1) {
        if (name.size() > 3) return 0;
        int v = std::stoi(name);
        return (v >= 1 && v <= 127) ? v : 0;
    }
    // Every code's name once, the lowest code first where two share a name.
    static const std::map<std::string, int> codes = [] {
        std::map<std::string, int> m;
        for (int k = 1; k < 128; ++k) m.emplace(keyname(k), k);
        return m;
    }();
    auto it = codes.find(name);
    return it == codes.end() ? 0 : it->second;
}
