// The keyboard, typed characters, close request and joysticks as the machine
// reports them. SDL events are pumped on the main thread only, by pumpevents
// (also the sleep hook). Keys arrive as PC set-1 scancodes 0-127.
#pragma once

#include <cstdint>
#include <functional>

namespace platform {

// Called for every key that goes down or up (not for the machine's own repeats).
void setkeyeventhandler(std::function<void(int scancode, bool down)> handler);
// Called for every mouse button that goes down (bit 0 left, 1 right, 2 middle).
void setmousepresshandler(std::function<void(int bit)> handler);

// Processes every pending SDL event. Does nothing when no window is open.
void pumpevents();
// True while a key is down, by scancode (always false headless).
bool keydown(int scancode);
// Forgets every key that is down (the window lost the focus).
void releaseallkeys();

// One pending typed character (1-255), closecode for the window's close
// button, or 0 when the queue is empty.
constexpr int closecode = -1;
int takechar();
// Adds to that queue (the event pump; tests stand in for the machine).
void queuechar(int c);

// SDL scancode number -> PC set-1 scancode (0 when the key has none).
int pcscancode(int sdlscancode);

// Joysticks: opened when the window opens, through the game-controller API
// where a mapping exists, else the plain joystick API.
void openjoysticks();
void closejoysticks();
struct RawJoystick {
    double x = 0, y = 0;        // -1 .. 1
    bool button1 = false, button2 = false;
};
bool readrawjoystick(int number, RawJoystick& out);

} // namespace platform
