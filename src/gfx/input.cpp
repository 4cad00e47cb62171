// Key states, the controls and the global keys. There is no input thread: the
// sampling step that would run every 25 ms runs on every key event as it
// arrives and once more right before setkeys copies the state, which keeps
// the rules a player can see: a tap between two frames still reads as a
// press, and a held key repeats after 7 frames, then every frame.
#include "gfx/input.h"

#include "gfx/display.h"
#include "gfx/replay.h"
#include "gfx/video.h"
#include "platform/input.h"
#include "platform/platform.h"
#include "state/exit.h"
#include "state/gamestate.h"
#include "state/runopts.h"
#include "state/session.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

void (*joystickcalibration)() = nullptr;

namespace {

constexpr int keycount = 128;
std::array<int, keycount> sampled{};
std::array<int, keycount> framestate{};
std::array<int, keycount> repeatcounter{};
std::array<bool, keycount> held{};     // bit 2 of the sampling step: down at this moment
int closerequest = 0;
bool altenterlatch = false;

struct MouseState {
    int left = 0, right = 319, top = 0, bottom = 199;
    int lastx = 0, lasty = 0;
    int lastbuttons = 0;
    int collected = 0;     // presses seen since the last readmouse
};
MouseState mouse;

void clearkeys()
{
    sampled.fill(0);
    framestate.fill(0);
    repeatcounter.fill(-1);
    held.fill(false);
    closerequest = 0;
    altenterlatch = false;
}

void samplestep()
{
    for (int k = 0; k < keycount; ++k) {
        int& s = sampled[static_cast<size_t>(k)];
        int& r = repeatcounter[static_cast<size_t>(k)];
        if (held[static_cast<size_t>(k)]) {
            if (r > 0) {
                s &= 3;
            } else {
                r = (r == -1) ? 7 : 1;
                s = 3;
            }
        } else {
            s &= 2;   // a press not yet seen survives the release
            r = -1;
        }
    }
}

bool keyinrange(int k) { return k >= 0 && k < keycount; }

} // namespace

std::string nextscreenshotname()
{
    namespace fs = std::filesystem;
    std::string base = session.gamepath;
    auto slash = base.rfind('/');
    auto dot = base.rfind('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) base.erase(dot);
    for (int n = 0; n < 999; ++n) {
        std::string name = base + std::to_string(n) + ".bmp";
        std::error_code ec;
        if (!fs::exists(name, ec)) return name;
    }
    return base + "999.bmp";
}

namespace {

void takescreenshot()
{
    std::string name = nextscreenshotname();
    if (!screenshot(name, vispage, masterpalette)) return;
    // Colours used and important colours read 0 in these files.
    if (std::FILE* f = std::fopen(name.c_str(), "r+b")) {
        const unsigned char zero = 0;
        if (std::fseek(f, 47, SEEK_SET) == 0) std::fwrite(&zero, 1, 1, f);
        if (std::fseek(f, 51, SEEK_SET) == 0) std::fwrite(&zero, 1, 1, f);
        std::fclose(f);
    }
}

int largest(int a, int b) { return std::max(keyval(ctrlmap[static_cast<size_t>(a)]), keyval(ctrlmap[static_cast<size_t>(b)])); }

} // namespace

void keyevent(int scancode, bool down)
{
    if (scancode <= 0 || scancode >= keycount) return;
    if (inputbyframes()) {
        // Keys come by whole frames; the recorder keeps them for the next one.
        inputlognotekey(scancode, down);
        return;
    }
    held[static_cast<size_t>(scancode)] = down;
    samplestep();
}

void startinput()
{
    clearkeys();
    mouse = MouseState{};
    defaultkeymap();
    resetjoystickcycles();
    joycal[joyfield::upthresh] = 150;
    joycal[joyfield::downthresh] = 650;
    joycal[joyfield::leftthresh] = 150;
    joycal[joyfield::rightthresh] = 650;
    joycal[joyfield::usebutton] = 2;
    joycal[joyfield::menubutton] = 3;
    for (int n = 0; n < 2; ++n) joypresent[static_cast<size_t>(n)] = readjoy(joycal, n) ? 1 : 0;
    platform::setkeyeventhandler(keyevent);
    platform::setmousepresshandler([](int bit) { mouse.collected |= bit; });
}

void stopinput()
{
    platform::setkeyeventhandler(nullptr);
    platform::setmousepresshandler(nullptr);
    clearkeys();
}

int sampledkey(int k) { return keyinrange(k) ? sampled[static_cast<size_t>(k)] : 0; }
int repeatcount(int k) { return keyinrange(k) ? repeatcounter[static_cast<size_t>(k)] : -1; }

void setkeys()
{
    platform::pumpevents();
    if (inputbyframes()) inputlogframe(held);
    samplestep();
    for (size_t k = 0; k < keycount; ++k) {
        framestate[k] = sampled[k];
        if (repeatcounter[k] > 0) --repeatcounter[k];
        sampled[k] &= ~2;
    }
    // The sampling step a moment after the copy, as a sampler running beside
    // the frames would: a key held through the frame's end repeats even when
    // it is released before the next frame.
    samplestep();
    closerequest = platform::takechar() == platform::closecode ? 1 : 0;
}

int keyval(int k)
{
    if (k == -1) return closerequest;
    return keyinrange(k) ? framestate[static_cast<size_t>(k)] : 0;
}

int getkey()
{
    // Waiting runs no frames of its own, so where keys come by frames every
    // 55 ms waited counts as one; a headless run then always reaches its end.
    bool countframes = inputbyframes();
    int waited = 0;
    setkeys();
    for (;;) {
        setkeys();
        // The close button must work here too, or a waiting screen could
        // never be closed.
        if (closerequest) exitprogram(false);
        for (int k = 1; k < keycount; ++k)
            if (framestate[static_cast<size_t>(k)] > 1) return k;
        platform::sleepms(50);
        if (countframes) {
            waited += 50;
            while (waited >= 55) {
                waited -= 55;
                endframe();
            }
        }
    }
}

void readcontrols()
{
    using scancode::alt, scancode::enter, scancode::esc, scancode::f12, scancode::pagedown,
        scancode::pageup, scancode::pause;
    if (keyval(-1) || (keyval(pageup) > 0 && keyval(pagedown) > 0 && keyval(esc) > 1)) exitprogram(false);
    // One toggle per Alt+Enter: holding both keys must not flip the mode every frame.
    if (keyval(alt) > 0 && keyval(enter) > 0) {
        if (!altenterlatch) togglewindowed();
        altenterlatch = true;
    } else {
        altenterlatch = false;
    }
    for (int i = 0; i <= 7; ++i) ctrl[static_cast<size_t>(i)] = 0;
    if (keyval(f12) > 1) takescreenshot();
    if (keyval(pause) != 0) return;

    for (int i = 0; i < 4; ++i) ctrl[static_cast<size_t>(i)] = keyval(ctrlmap[static_cast<size_t>(i)]);
    ctrl[control::use] = std::max(largest(4, 5), keyval(ctrlmap[6]));
    ctrl[control::menu] = largest(7, 8);
    ctrl[control::run] = largest(9, 10);
    if (gen[genword::joyconfigured] == 0 && keyval(scancode::ctrl) > 0 && keyval(ctrlmap[11]) > 1) {
        if (joystickcalibration) joystickcalibration();
        for (int n = 0; n < 2; ++n) joypresent[static_cast<size_t>(n)] = readjoy(joycal, n) ? 1 : 0;
    }
    ctrl[control::extra] = keyval(ctrlmap[12]);
    joystickcontrols();
}

MouseInfo readmouse()
{
    MouseReading m = readmousestate();
    MouseInfo out;
    int x = m.x < 0 ? mouse.lastx : m.x;
    int y = m.y < 0 ? mouse.lasty : m.y;
    x = std::clamp(x, std::min(mouse.left, mouse.right), std::max(mouse.left, mouse.right));
    y = std::clamp(y, std::min(mouse.top, mouse.bottom), std::max(mouse.top, mouse.bottom));
    mouse.lastx = x;
    mouse.lasty = y;
    out.x = x;
    out.y = y;
    if (m.buttons < 0) {
        mouse.collected = 0;
        return out;
    }
    out.newbuttons = (m.buttons & ~mouse.lastbuttons) | mouse.collected;
    out.buttons = m.buttons | out.newbuttons;
    mouse.lastbuttons = m.buttons;
    mouse.collected = 0;
    return out;
}

void setmousearea(int left, int right, int top, int bottom)
{
    mouse.left = left;
    mouse.right = right;
    mouse.top = top;
    mouse.bottom = bottom;
}

void placemouse(int x, int y) { movemouse(x, y); }
