// Keys, controls, mouse and joystick as the game sees them.
#pragma once

#include <array>
#include <cstdint>
#include <string>

void setkeys();
int keyval(int scancode);   // -1 reads the close request
int getkey();               // waits for a new press; returns its scancode
void readcontrols();

// Starts the input machinery (initgraphics; startdisplay also calls it): key
// states cleared, the default key map, the joystick defaults, the joysticks
// probed, platform events routed here. stopinput undoes the routing.
void startinput();
void stopinput();
// A key going down or up, as the machine reports it: runs the sampling step
// at once, so a press between two frames is never lost.
void keyevent(int scancode, bool down);
// The key map of 13 scancodes in ctrlmap, from the built-in table.
void defaultkeymap();
// The US layout in charmap (scancodes 2-53, unshifted and shifted).
void buildcharmap();
// The sampled state and repeat counter of a key (tests and the debug screens).
int sampledkey(int scancode);
int repeatcount(int scancode);

// The file F12 writes next: the game path without its extension, the first
// free number 0-999 (999 again when all exist), ".bmp".
std::string nextscreenshotname();

// Mouse as scripts read it.
struct MouseInfo {
    int x = 0, y = 0;
    int buttons = 0;      // down now or pressed since the last call
    int newbuttons = 0;   // pressed since the last call
};
MouseInfo readmouse();
void setmousearea(int left, int right, int top, int bottom);
void placemouse(int x, int y);

// The joystick record (joycal): reading and configuration side by side. The
// use and menu button settings are the indices of the button fields, 2 or 3.
namespace joyfield {
constexpr int x = 0, y = 1, button1 = 2, button2 = 3, upthresh = 4, downthresh = 5,
              leftthresh = 6, rightthresh = 7, usebutton = 8, menubutton = 9;
}
// Reads joystick number (0 or 1) into the record's x, y and buttons.
bool readjoy(std::array<int32_t, 15>& record, int number);
// The configuration file: text -> record fields, and record -> text.
void parsejoyset(const std::string& text, std::array<int32_t, 15>& record);
std::string formatjoyset(const std::array<int32_t, 15>& record);
// Where "joyset.ini" lives: beside the executable when that directory is
// writable, else $XDG_CONFIG_HOME/veldante (default ~/.config/veldante).
std::string joysetpath();
// The rule itself: the executable's directory when writable, else
// xdghome + "/veldante", with xdghome defaulting to home + "/.config".
std::string joysetdirectory(const std::string& exedir, bool exewritable, const std::string& xdghome,
                            const std::string& home);
// Tests put the file in a directory of their own; empty restores the rule.
void setjoysetdir(const std::string& dir);
void loadjoyset();
bool savejoyset();
// Ctrl + the calibration key runs the calibration screen while no joystick is
// set up; the screen lives with the other screens (ui/calibration.h), which
// set this at start-up.
extern void (*joystickcalibration)();
// Steps 6-10 of readcontrols: the first present joystick feeds the controls.
void joystickcontrols();
// Forgets the use- and menu-button cycles (start of a run, tests).
void resetjoystickcycles();

namespace scancode {
constexpr int esc = 1, tab = 15, enter = 28, ctrl = 29, j = 36, comma = 51, alt = 56,
              space = 57, f1 = 59, f2 = 60, f3 = 61, f4 = 62, f5 = 63, f6 = 64, f7 = 65,
              f8 = 66, f9 = 67, f10 = 68, pause = 69, home = 71, up = 72, pageup = 73,
              kpminus = 74, left = 75, right = 77, kpplus = 78, end = 79, down = 80,
              pagedown = 81, f11 = 87, f12 = 88;
}
namespace control {
constexpr int up = 0, down = 1, left = 2, right = 3, use = 4, menu = 5, run = 6, extra = 8;
}
