// The joystick: readings into the shared record, the configuration file
// "joyset.ini", the calibration screen and the joystick's share of the
// controls.
#include "gfx/input.h"

#include "gfx/display.h"
#include "gfx/video.h"
#include "platform/platform.h"
#include "state/gamestate.h"
#include "util/debuglog.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Both cycles carry over between calls of joystickcontrols, which moves each one step per call. 0
// waits for a press; the other values are the steps that play the press out to the controls.
int usecycle = 0, menucycle = 0;
std::string joysetdir;

struct JoyKey {
    const char* key;
    int field;
};
// Shared by parsejoyset and formatjoyset, so this order is also the order of the written lines.
// The keys must be upper case, because prefixnocase raises only the line's letters before
// comparing.
constexpr JoyKey joykeys[] = {
    {"UPTHRESH", joyfield::upthresh},   {"DOWNTHRESH", joyfield::downthresh},
    {"LEFTTHRESH", joyfield::leftthresh}, {"RIGHTTHRESH", joyfield::rightthresh},
    {"USEBUTTON", joyfield::usebutton}, {"MENUBUTTON", joyfield::menubutton},
};

bool prefixnocase(const std::string& line, const std::string& key)
{
    if (line.size() < key.size()) return false;
    for (size_t i = 0; i < key.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(line[i])) != key[i]) return false;
    return true;
}

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Every decimal digit counts and anything else is skipped, so "1x5" is 15.
// Long numbers wrap at 32 bits.
int32_t joysetnumber(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && blank(text[i])) ++i;
    // A minus sign counts only as the first character after the blanks: "-12" is -12, but "1-2" is
    // 12.
    bool negative = i < text.size() && text[i] == '-';
    // Unsigned, because overflow then wraps, where signed overflow would be undefined.
    uint32_t v = 0;
    for (; i < text.size(); ++i)
        if (text[i] >= '0' && text[i] <= '9') v = v * 10u + static_cast<uint32_t>(text[i] - '0');
    if (negative) v = 0u - v;
    return static_cast<int32_t>(v);
}

// The file stores a button as 0 or 1, the record as its field index 2 or 3. Other values are
// clamped: 7 becomes 9, then 3. Adding in 64 bits keeps the largest int32_t from overflowing.
int32_t buttonsetting(int32_t value)
{
    int64_t v = int64_t{value} + 2;
    return static_cast<int32_t>(std::clamp<int64_t>(v, 2, 3));
}

// A pressed button reads 0. Any setting other than 3 means the first button.
bool buttondown(int setting)
{
    int field = (setting == 3) ? joyfield::button2 : joyfield::button1;
    return joycal[static_cast<size_t>(field)] == 0;
}

// The direction cycle against last frame's value: a pushed stick repeats
// like a held key, up on its own rhythm.
int pushed(int p, bool up)
{
    // A stick held from rest gives 3, 2, 1, 2, 1 for up and 3, 1, 2, 1, 2 for the other
    // directions.
    if (p == 0) return 3;
    if (up) return p == 3 ? 2 : (p == 2 ? 1 : 2);
    return (p == 3 || p == 2) ? 1 : 2;
}

} // namespace

// Writes only the first four fields, so the thresholds and button settings in the same record
// survive each reading. On failure nothing is changed.
bool readjoy(std::array<int32_t, 15>& record, int number)
{
    JoystickReading r;
    if (!readjoystick(number, r)) return false;
    record[joyfield::x] = r.x;
    record[joyfield::y] = r.y;
    record[joyfield::button1] = r.button1;
    record[joyfield::button2] = r.button2;
    return true;
}

// Fields the text doesn't name keep their values, and a repeated key takes its last value. Lines
// past the hundredth are ignored.
void parsejoyset(const std::string& text, std::array<int32_t, 15>& record)
{
    std::istringstream in(text);
    std::string line;
    for (int n = 0; n < 100 && std::getline(in, line); ++n) {
        for (const auto& k : joykeys) {
            std::string key = k.key;
            // The key must start the line and touch the "=", so "UPTHRESH =5" is skipped.
            if (!prefixnocase(line, key) || line.size() <= key.size() || line[key.size()] != '=') continue;
            std::string value = line.substr(key.size() + 1, 32);
            while (!value.empty() && blank(value.back())) value.pop_back();
            size_t lead = 0;
            while (lead < value.size() && blank(value[lead])) ++lead;
            int32_t v = joysetnumber(value.substr(lead));
            bool button = k.field == joyfield::usebutton || k.field == joyfield::menubutton;
            record[static_cast<size_t>(k.field)] = button ? buttonsetting(v) : v;
            break;
        }
    }
}

std::string formatjoyset(const std::array<int32_t, 15>& record)
{
    std::string out = "#Joystick/gamepad configuration\n";
    for (const auto& k : joykeys) {
        // Undoes buttonsetting, so field index 3 is written as 1.
        int64_t v = record[static_cast<size_t>(k.field)];
        if (k.field == joyfield::usebutton || k.field == joyfield::menubutton) v -= 2;
        out += std::string(k.key) + "=" + std::to_string(v) + "\n";
    }
    return out;
}

void setjoysetdir(const std::string& dir) { joysetdir = dir; }

std::string joysetdirectory(const std::string& exedir, bool exewritable, const std::string& xdghome,
                            const std::string& home)
{
    if (!exedir.empty() && exewritable) return exedir;
    return (xdghome.empty() ? home + "/.config" : xdghome) + "/veldante";
}

std::string joysetpath()
{
    if (!joysetdir.empty()) return joysetdir + "/joyset.ini";
    std::string exe = platform::exedir();
    bool writable = !exe.empty() && ::access(exe.c_str(), W_OK) == 0;
    return joysetdirectory(exe, writable, platform::getenv("XDG_CONFIG_HOME"), platform::getenv("HOME")) +
           "/joyset.ini";
}

void loadjoyset()
{
    std::string path = joysetpath();
    std::error_code ec;
    // A file beside a read-only executable (an installed copy) still counts.
    if (joysetdir.empty() && !std::filesystem::exists(path, ec)) {
        std::string beside = platform::exedir() + "/joyset.ini";
        if (std::filesystem::exists(beside, ec)) path = beside;
    }
    std::ifstream in(path, std::ios::binary);
    // Without a file joyconfigured is left as it was, and while that is 0 joystickcontrols moves
    // nothing.
    if (!in) return;
    // Enough for 100 lines of a sane file; a huge file is cut short.
    std::string text(64 * 1024, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(in.gcount()));
    parsejoyset(text, joycal);
    setwait(frameperiod);
    dowait();
    gen[genword::joyconfigured] = 1;
}

bool savejoyset()
{
    std::string path = joysetpath();
    std::error_code ec;
    // A failure here isn't reported by itself; opening the file below then fails and logs it.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        debuglog("could not write " + path);
        return false;
    }
    out << formatjoyset(joycal);
    return static_cast<bool>(out);
}

void resetjoystickcycles() { usecycle = menucycle = 0; }

void joystickcontrols()
{
    // The second joystick is used only while the first is marked absent. A failed reading clears
    // the mark, so the next call moves on to the other one.
    int n = joypresent[0] ? 0 : (joypresent[1] ? 1 : -1);
    if (n < 0) return;
    joypresent[static_cast<size_t>(n)] = readjoy(joycal, n) ? 1 : 0;
    // A joystick that stopped answering must not keep steering with its last reading.
    if (!joypresent[static_cast<size_t>(n)]) return;
    if (gen[genword::joyconfigured] == 0) return;

    int x = joycal[joyfield::x], y = joycal[joyfield::y];
    // Only a pushed direction is written, so otherwise the value readcontrols took from the
    // keyboard stands. A reading equal to its threshold doesn't count as pushed.
    if (y < joycal[joyfield::upthresh]) ctrl[control::up] = pushed(ctrl[10 + control::up], true);
    if (y > joycal[joyfield::downthresh]) ctrl[control::down] = pushed(ctrl[10 + control::down], false);
    if (x < joycal[joyfield::leftthresh]) ctrl[control::left] = pushed(ctrl[10 + control::left], false);
    if (x > joycal[joyfield::rightthresh]) ctrl[control::right] = pushed(ctrl[10 + control::right], false);

    // The press is only noted in this call; the next two write 2 and then 1 without looking at the
    // button. Held down, it starts over every three calls.
    if (usecycle == 0) {
        if (buttondown(joycal[joyfield::usebutton])) usecycle = 2;
    } else if (usecycle == 2) {
        ctrl[control::use] = 2;
        usecycle = 3;
    } else {
        ctrl[control::use] = 1;
        usecycle = 0;
    }

    // Holding this button runs, and letting go opens the menu step. Down for calls 1 to 3 and up
    // at call 4, it sets run to 2 in calls 2 to 4, then menu to 2 in call 5 and 1 in call 6.
    if (menucycle == 0) {
        if (buttondown(joycal[joyfield::menubutton])) menucycle = 1;
    } else if (menucycle == 1) {
        ctrl[control::run] = 2;
        if (!buttondown(joycal[joyfield::menubutton])) menucycle = 2;
    } else if (menucycle == 2) {
        ctrl[control::menu] = 2;
        menucycle = 3;
    } else {
        ctrl[control::menu] = 1;
        menucycle = 0;
    }

    // Must come after the directions are settled: pushed reads these copies in the next call. They
    // include keyboard values, so a stick taking over from a held key continues its rhythm.
    for (int i = 0; i < 4; ++i) ctrl[static_cast<size_t>(10 + i)] = ctrl[static_cast<size_t>(i)];
}
