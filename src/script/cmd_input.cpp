// Input commands: keys by scan code, the joysticks' buttons and axes, the
// mouse as the display reports it, and a hero's place in the active party.
#include "script/cmdargs.h"

#include "gfx/display.h"
#include "gfx/input.h"
#include "gfx/text.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Joystick n (clamped 0..3) read into a record; false when it cannot be read.
bool joystick(int32_t n, std::array<int32_t, 15>& rec)
{
    rec.fill(0);
    return readjoy(rec, std::clamp(n, 0, 3));
}

// 1 while button k (0 or 1) of joystick n is pressed; the record holds 0
// for a pressed button and -1 for a released one.
int32_t joybutton(int32_t n, int32_t k)
{
    std::array<int32_t, 15> rec{};
    if (k < 0 || k > 1 || !joystick(n, rec)) return 0;
    return rec[static_cast<size_t>(k == 0 ? joyfield::button1 : joyfield::button2)] == 0 ? 1 : 0;
}

// Joystick pushes beyond 49 in a direction: 0 up, 1 down, 2 left, 3 right.
int32_t joypush(int32_t n, int32_t dir)
{
    std::array<int32_t, 15> rec{};
    if (!joystick(n, rec)) return 0;
    const int32_t x = rec[joyfield::x], y = rec[joyfield::y];
    const bool pushed[4] = {y < -49, y > 49, x < -49, x > 49};
    return pushed[dir] ? 1 : 0;
}

// Position (0..3) of hero id `hero` among the occupied active-party slots.
int32_t partyposition(int32_t hero)
{
    int32_t k = 0;
    for (int s = 0; s < 4; ++s) {
        if (partyslots[static_cast<size_t>(s)] <= 0) continue;
        if (partyslots[static_cast<size_t>(s)] - 1 == hero) return k;
        ++k;
    }
    return -1;
}

bool inputcommands(int32_t id)
{
    const int32_t a = cmdarg(0), b = cmdarg(1), c = cmdarg(2);
    switch (id) {
    case cmd::keystate:
        if (a >= 0 && a <= 127) resultregister = keyval(a);
        else commandrefused(id, "no key" + numtext(a));
        return true;
    case cmd::keyispressed:
        if (a >= 1 && a <= 127) resultregister = keyval(a) != 0 ? 1 : 0;
        else if (a >= 128 && a <= 143) resultregister = joybutton(cmdarg(1, 0), a - 128);
        else if (a >= 144 && a <= 147) resultregister = joypush(cmdarg(1, 0), a - 144);
        return true;
    case cmd::joystickbutton: resultregister = joybutton(cmdarg(1, 0), std::clamp(wrapsub(a, 1), 0, 15)); return true;
    case cmd::joystickaxis: {
        std::array<int32_t, 15> rec{};
        if (a < 0 || a > 1) { commandrefused(id, "no joystick axis" + numtext(a)); return true; }
        if (!joystick(c, rec)) return true;
        const double v = std::floor(rec[static_cast<size_t>(a == 0 ? joyfield::x : joyfield::y)] / 100.0 * b);
        resultregister = static_cast<int32_t>(std::clamp(v, -2147483648.0, 2147483647.0));
        return true;
    }
    case cmd::initmouse:
        setmousearea(0, 319, 0, 199);
        resultregister = readmousestate().buttons >= 0 ? 1 : 0;
        return true;
    case cmd::mousex: resultregister = readmouse().x; return true;
    case cmd::mousey: resultregister = readmouse().y; return true;
    case cmd::mousebutton:
        if (a == 0 || a == 1) resultregister = (readmouse().buttons >> a) & 1;
        else commandrefused(id, "no mouse button" + numtext(a));
        return true;
    case cmd::putmouse: placemouse(a, b); return true;
    case cmd::mouseregion: setmousearea(a, b, c, cmdarg(3)); return true;
    case cmd::partyrank: resultregister = partyposition(a); return true;
    default: return false;
    }
}

CommandGroup reg(27, inputcommands);
}
