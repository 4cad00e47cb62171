// Keys, controls, mouse and joystick as the game sees them.
#pragma once

void setkeys();
int keyval(int scancode);   // -1 reads the close request
int getkey();               // waits for a new press; returns its scancode
void readcontrols();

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
