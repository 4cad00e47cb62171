// The display back end: settings from the command line and the values derived
// from them, the window, presenting a page, the palette and the caption, the
// mouse and the joystick readings. The machine itself is behind platform/.
#include "gfx/display.h"

#include "gfx/input.h"
#include "gfx/replay.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/platform.h"

#include <cmath>

namespace {

DisplaySettings settings;
std::vector<std::string> plainargs;
std::array<uint32_t, 256> colours{};
std::string caption;
std::function<bool(int, JoystickReading&)> scriptedjoystick;

// The window-size table: zoom 3 never has a border, deep colour at zoom 1
// always has one, and the picture sits zoom x 10 rows down when it has one.
void derive()
{
    DisplaySettings& s = settings;
    bool border = s.border;
    if (s.zoom == 3) border = false;
    if (s.zoom == 1 && s.depth != 8) border = true;
    s.width = 320 * s.zoom;
    s.height = 200 * s.zoom;
    s.offset = border ? 10 * s.zoom : 0;
    if (border) s.height += (s.zoom == 1 && s.depth != 8) ? 40 : 20 * s.zoom;
}

std::array<uint32_t, 256> opaque()
{
    std::array<uint32_t, 256> out{};
    for (size_t i = 0; i < out.size(); ++i) out[i] = colours[i] | 0xFF000000u;
    return out;
}

void pumphook() { platform::pumpevents(); }

bool isoptionword(const std::string& w)
{
    static const char* const words[] = {"w", "windowed", "f", "fullscreen", "z", "zoom",
                                        "b", "border", "d", "depth"};
    for (const char* o : words)
        if (w == o) return true;
    return false;
}

// The leading decimal digits of a value; huge values saturate (none of them
// is accepted anyway).
int leadingnumber(const std::string& s)
{
    long long v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') break;
        if (v < 1000000000LL) v = v * 10 + (c - '0');
    }
    return static_cast<int>(v > 2147483647LL ? 2147483647LL : v);
}

} // namespace

const DisplaySettings& displaysettings() { return settings; }
const std::array<uint32_t, 256>& colourtable() { return colours; }

void resetdisplay()
{
    stopdisplay();
    settings = DisplaySettings{};
    derive();
    plainargs.clear();
    colours.fill(0);
    caption.clear();
}

void setdisplayoption(const std::string& name, int value)
{
    if (settings.started) return;
    if (name == "zoom") settings.zoom = (value >= 1 && value <= 3) ? value : 2;
    else if (name == "depth") settings.depth = (value == 8 || value == 24 || value == 32) ? value : 8;
    else if (name == "border") settings.border = value == 1;
    else return;
    derive();
}

// On Linux an argument that starts with "/" is an absolute path, unless the
// rest of it is exactly one of the option words.
void parsecommandline(const std::vector<std::string>& args)
{
    plainargs.clear();
    size_t i = 0;
    while (i < args.size()) {
        const std::string& a = args[i++];
        bool option = !a.empty() && (a[0] == '-' || a[0] == '/');
        if (option && a[0] == '/' && !isoptionword(a.substr(1))) option = false;
        if (!option) {
            if (plainargs.size() < 8) plainargs.push_back(a);
            continue;
        }
        std::string word = a.substr(1);
        if (word == "w" || word == "windowed") {
            setwindowed(true);
            continue;
        }
        if (word == "f" || word == "fullscreen") {
            setwindowed(false);
            continue;
        }
        if (i >= args.size()) break;
        const std::string& v = args[i];
        if (v.empty()) {
            ++i;
            continue;
        }
        if (v[0] < '0' || v[0] > '9') continue;   // examined in turn; the option is dropped
        ++i;
        int value = leadingnumber(v);
        if (word == "z" || word == "zoom") setdisplayoption("zoom", value);
        else if (word == "b" || word == "border") setdisplayoption("border", value);
        else if (word == "d" || word == "depth") setdisplayoption("depth", value);
    }
}

int argumentcount() { return static_cast<int>(plainargs.size()); }

std::string argument(int n)
{
    return (n >= 1 && n <= argumentcount()) ? plainargs[static_cast<size_t>(n - 1)] : std::string();
}

void setwindowed(bool windowed)
{
    bool changed = settings.windowed != windowed;
    settings.windowed = windowed;
    // Re-creating the screen shows the last picture again through the
    // current colours, which stands for uploading the 256 colours again.
    if (settings.started && changed) platform::setwindowmode(windowed);
}

void togglewindowed() { setwindowed(!settings.windowed); }

bool startdisplay(std::string* why)
{
    if (settings.started) return true;
    derive();
    platform::WindowShape shape;
    shape.width = settings.width;
    shape.height = settings.height;
    shape.zoom = settings.zoom;
    shape.offset = settings.offset;
    shape.depth = settings.depth;
    shape.windowed = settings.windowed;
    if (!platform::openwindow(shape, caption, why)) return false;
    settings.started = true;
    // The pointer starts in the top-left corner, hidden (the window hides it).
    platform::warpmouse(0, 0);
    if (!platform::headless()) platform::setsleephook(pumphook);
    startinput();
    startinputlog();
    return true;
}

void stopdisplay()
{
    if (!settings.started) return;
    // The input machinery started with the display goes with it: no event
    // reaches the key state of a closed window.
    stopinput();
    platform::setsleephook(nullptr);
    platform::closewindow();
    settings.started = false;
}

void presentpage(const uint8_t* pixels)
{
    if (!settings.started || !pixels) return;
    platform::presentpixels(pixels, opaque());
}

void uploadpalette(const std::array<Rgb, 256>& palette)
{
    for (size_t i = 0; i < palette.size(); ++i)
        colours[i] = (uint32_t{palette[i].r} << 16) | (uint32_t{palette[i].g} << 8) | palette[i].b;
    // The new colours show at once, so a fade is visible between presents.
    if (settings.started) platform::representpixels(opaque());
}

void setwindowtitle(const std::string& text)
{
    caption = text;
    platform::setcaption(text);
}

MouseReading readmousestate()
{
    MouseReading r;
    if (!settings.started) return r;
    platform::RawMouse m = platform::rawmouse();
    r.wheel = m.wheel;
    r.buttons = m.buttons;
    if (m.x < 0 || m.y < 0) return r;
    int z = settings.zoom < 1 ? 1 : settings.zoom;
    // Floor division, so the border rows above the picture read negative.
    auto floordiv = [](int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
    r.x = floordiv(m.x, z);
    r.y = floordiv(m.y - settings.offset, z);
    return r;
}

void movemouse(int x, int y)
{
    if (!settings.started) return;
    platform::warpmouse(x * settings.zoom, y * settings.zoom + settings.offset);
}

void setscriptedjoystick(std::function<bool(int, JoystickReading&)> source)
{
    scriptedjoystick = std::move(source);
}

bool readjoystick(int number, JoystickReading& out)
{
    if (scriptedjoystick) return scriptedjoystick(number, out);
    platform::RawJoystick raw;
    if (!platform::readrawjoystick(number, raw)) return false;
    auto scale = [](double v) {
        double s = std::floor(100.0 * v);
        return static_cast<int>(s < -100 ? -100 : (s > 100 ? 100 : s));
    };
    out.x = scale(raw.x);
    out.y = scale(raw.y);
    out.button1 = raw.button1 ? 0 : -1;
    out.button2 = raw.button2 ? 0 : -1;
    return true;
}
