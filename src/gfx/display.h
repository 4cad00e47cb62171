// The display back end as the rest of the game sees it: settings from the
// command line, the window, presenting a page, the palette, the caption.
#pragma once

#include "state/gamestate.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Takes the display options out of args (after the player's own "--" options
// are removed) and keeps up to 8 plain arguments.
void parsecommandline(const std::vector<std::string>& args);
int argumentcount();
std::string argument(int n);   // counted from 1; empty past the count

void setdisplayoption(const std::string& name, int value);
void setwindowed(bool windowed);
void togglewindowed();
// Creates the window once (headless: the in-memory display). Returns false,
// with the reason in *why, when no display can be opened.
bool startdisplay(std::string* why = nullptr);
void stopdisplay();
void presentpage(const uint8_t* pixels);
void uploadpalette(const std::array<Rgb, 256>& palette);
void setwindowtitle(const std::string& text);

// The settings and the values derived from them.
struct DisplaySettings {
    bool windowed = true;
    int zoom = 2;          // 1, 2 or 3
    int depth = 8;         // 8, 24 or 32
    bool border = false;   // as requested; zoom 3 and deep colour at zoom 1 override it
    bool started = false;
    int width = 640, height = 400;   // window size
    int offset = 0;                  // picture offset in window rows
};
const DisplaySettings& displaysettings();
// Back to the defaults with no window and no plain arguments (tests, restart).
void resetdisplay();
// red * 65536 + green * 256 + blue of each palette entry, rebuilt on every upload.
const std::array<uint32_t, 256>& colourtable();

// The mouse in page pixels: -1, -1 when the pointer is outside the window;
// buttons bit 0 left, 1 right, 2 middle, negative when there is no mouse.
struct MouseReading {
    int x = -1, y = -1, wheel = 0, buttons = -1;
};
MouseReading readmousestate();
void movemouse(int x, int y);

// A joystick as the game reads it: x and y -100..100, buttons 0 pressed and
// -1 released. False (and the reading unchanged) when it cannot be read.
struct JoystickReading {
    int x = 0, y = 0, button1 = -1, button2 = -1;
};
bool readjoystick(int number, JoystickReading& out);
// Tests script the joysticks with a source of readings; an empty function
// goes back to the real devices.
void setscriptedjoystick(std::function<bool(int number, JoystickReading& out)> source);
