// SDL events turned into PC set-1 scancodes, typed characters, the close
// request and mouse presses; joysticks through the game-controller API where
// SDL knows a mapping, else the plain joystick API.
#include "platform/input.h"
#include "platform/display.h"
#include "platform/sdl_internal.h"

#include <SDL.h>

#include "platform/sdl_api.h"

#include <array>
#include <deque>

namespace platform {

namespace {

std::function<void(int, bool)> keyhandler;
std::function<void(int)> presshandler;
// How many physical keys hold each scancode down (both Ctrl keys are 29).
std::array<int, 128> downcount{};
// Waiting characters and close requests, oldest first. takechar uses 0 for an empty queue, so a
// queued 0 could not be told from nothing.
std::deque<int> typed;
constexpr size_t typedlimit = 64;

// Adds to the queue while there is room. When 64 entries wait, a new character is dropped and the
// earlier ones keep their place.
void pushchar(int c)
{
    if (typed.size() < typedlimit) {
        typed.push_back(c);
        return;
    }
    // A full queue still takes the close request, or the window could not be
    // closed while characters wait: the oldest character makes way.
    if (c == closecode) {
        typed.pop_front();
        typed.push_back(c);
    }
}

// Counts presses per scancode and reports only the first press and the last release. With both
// Ctrl keys: left down makes 1 (reported), right down 2, left up 1, right up 0 (reported). The
// count changes before the handler runs, so keydown called from inside it already gives the new
// state.
void keychange(int pc, bool down)
{
    // Drops 0, which pcscancode gives for a key without a number, and keeps the index inside the
    // array.
    if (pc <= 0 || pc > 127) return;
    int& n = downcount[static_cast<size_t>(pc)];
    if (down) {
        if (++n == 1 && keyhandler) keyhandler(pc, true);
    } else if (n > 0) {
        if (--n == 0 && keyhandler) keyhandler(pc, false);
    }
}

// One open device. At most one of the two pointers is set, and readrawjoystick chooses its API by
// which one it is.
struct Stick {
    SDL_GameController* controller = nullptr;
    SDL_Joystick* joystick = nullptr;
};
std::array<Stick, 2> sticks;

} // namespace

void setkeyeventhandler(std::function<void(int, bool)> handler) { keyhandler = std::move(handler); }
void setmousepresshandler(std::function<void(int)> handler) { presshandler = std::move(handler); }

bool keydown(int scancode)
{
    return scancode > 0 && scancode < 128 && downcount[static_cast<size_t>(scancode)] > 0;
}

void releaseallkeys()
{
    for (int pc = 1; pc < 128; ++pc) {
        if (downcount[static_cast<size_t>(pc)] > 0) {
            // Cleared to 0 whatever the count was, so two held Ctrl keys give a single release
            // call.
            downcount[static_cast<size_t>(pc)] = 0;
            if (keyhandler) keyhandler(pc, false);
        }
    }
}

void queuechar(int c) { pushchar(c); }

int takechar()
{
    if (typed.empty()) return 0;
    int c = typed.front();
    typed.pop_front();
    return c;
}

void pumpevents()
{
    // Leaves before any SDL call, because the first one would load the library even in a run
    // without a window.
    if (!sdlactive()) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT:
            pushchar(closecode);
            break;
        case SDL_KEYDOWN:
            // The machine's own key repeat is ignored: the game repeats by frames.
            if (!e.key.repeat) keychange(pcscancode(e.key.keysym.scancode), true);
            break;
        case SDL_KEYUP:
            keychange(pcscancode(e.key.keysym.scancode), false);
            break;
        case SDL_TEXTINPUT:
            for (const char* p = e.text.text; *p; ++p) {
                // The text is UTF-8 and only its ASCII bytes are queued: "a" gives 97, while an
                // accented letter, made of bytes from 128 up, gives nothing.
                auto c = static_cast<unsigned char>(*p);
                if (c >= 1 && c < 128) pushchar(c);
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (presshandler) {
                // The handler gets a mask (1, 2, 4), not SDL's button number, in which middle is 2
                // and right is 3.
                if (e.button.button == SDL_BUTTON_LEFT) presshandler(1);
                else if (e.button.button == SDL_BUTTON_RIGHT) presshandler(2);
                else if (e.button.button == SDL_BUTTON_MIDDLE) presshandler(4);
            }
            break;
        case SDL_MOUSEWHEEL:
            // A flipped wheel reports the opposite sign; negating it gives the same direction on
            // either setting.
            addwheel(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y);
            break;
        case SDL_WINDOWEVENT:
            // Keys released while another window has the focus never arrive.
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) releaseallkeys();
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) reshow();
            break;
        case SDL_JOYDEVICEADDED:
        case SDL_JOYDEVICEREMOVED:
            // Device indexes shift when one comes or goes, so all are closed and the slots filled
            // afresh. Closing must come first, since openjoysticks overwrites slots without
            // closing what they hold.
            closejoysticks();
            openjoysticks();
            break;
        default:
            break;
        }
    }
}

// Several keys may share a number, as on a PC where the grey keys differ from the keypad only by a
// prefix: Home and keypad 7 are both 71. The counting in keychange copes with both being held.
int pcscancode(int sdl)
{
    // Letters and digits in SDL's order, with their set-1 numbers.
    static constexpr std::array<int, 26> letters{30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                                 49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
    // SDL numbers letters by alphabet, set 1 by keyboard row, hence the table: A gives 30, Q 16
    // and Z 44.
    if (sdl >= SDL_SCANCODE_A && sdl <= SDL_SCANCODE_Z) return letters[static_cast<size_t>(sdl - SDL_SCANCODE_A)];
    // SDL puts 0 after 9, as the keyboard does, so 1 gives 2, 9 gives 10 and 0 gives 11.
    if (sdl >= SDL_SCANCODE_1 && sdl <= SDL_SCANCODE_0) return 2 + (sdl - SDL_SCANCODE_1);
    if (sdl >= SDL_SCANCODE_F1 && sdl <= SDL_SCANCODE_F10) return 59 + (sdl - SDL_SCANCODE_F1);
    switch (sdl) {
    case SDL_SCANCODE_ESCAPE: return 1;
    case SDL_SCANCODE_MINUS: return 12;
    case SDL_SCANCODE_EQUALS: return 13;
    case SDL_SCANCODE_BACKSPACE: return 14;
    case SDL_SCANCODE_TAB: return 15;
    case SDL_SCANCODE_LEFTBRACKET: return 26;
    case SDL_SCANCODE_RIGHTBRACKET: return 27;
    case SDL_SCANCODE_RETURN: case SDL_SCANCODE_KP_ENTER: return 28;
    case SDL_SCANCODE_LCTRL: case SDL_SCANCODE_RCTRL: return 29;
    case SDL_SCANCODE_SEMICOLON: return 39;
    case SDL_SCANCODE_APOSTROPHE: return 40;
    case SDL_SCANCODE_GRAVE: return 41;
    case SDL_SCANCODE_LSHIFT: return 42;
    case SDL_SCANCODE_BACKSLASH: case SDL_SCANCODE_NONUSHASH: return 43;
    case SDL_SCANCODE_COMMA: return 51;
    case SDL_SCANCODE_PERIOD: return 52;
    case SDL_SCANCODE_SLASH: case SDL_SCANCODE_KP_DIVIDE: return 53;
    case SDL_SCANCODE_RSHIFT: return 54;
    case SDL_SCANCODE_KP_MULTIPLY: case SDL_SCANCODE_PRINTSCREEN: return 55;
    case SDL_SCANCODE_LALT: case SDL_SCANCODE_RALT: return 56;
    case SDL_SCANCODE_SPACE: return 57;
    case SDL_SCANCODE_CAPSLOCK: return 58;
    case SDL_SCANCODE_PAUSE: return 69;
    case SDL_SCANCODE_SCROLLLOCK: return 70;
    case SDL_SCANCODE_HOME: case SDL_SCANCODE_KP_7: return 71;
    case SDL_SCANCODE_UP: case SDL_SCANCODE_KP_8: return 72;
    case SDL_SCANCODE_PAGEUP: case SDL_SCANCODE_KP_9: return 73;
    case SDL_SCANCODE_KP_MINUS: return 74;
    case SDL_SCANCODE_LEFT: case SDL_SCANCODE_KP_4: return 75;
    case SDL_SCANCODE_KP_5: return 76;
    case SDL_SCANCODE_RIGHT: case SDL_SCANCODE_KP_6: return 77;
    case SDL_SCANCODE_KP_PLUS: return 78;
    case SDL_SCANCODE_END: case SDL_SCANCODE_KP_1: return 79;
    case SDL_SCANCODE_DOWN: case SDL_SCANCODE_KP_2: return 80;
    case SDL_SCANCODE_PAGEDOWN: case SDL_SCANCODE_KP_3: return 81;
    case SDL_SCANCODE_INSERT: case SDL_SCANCODE_KP_0: return 82;
    case SDL_SCANCODE_DELETE: case SDL_SCANCODE_KP_PERIOD: return 83;
    case SDL_SCANCODE_NONUSBACKSLASH: return 86;
    // F11 and F12 do not continue the run of F1 to F10, which ends at 68.
    case SDL_SCANCODE_F11: return 87;
    case SDL_SCANCODE_F12: return 88;
    case SDL_SCANCODE_LGUI: return 91;
    case SDL_SCANCODE_RGUI: return 92;
    case SDL_SCANCODE_APPLICATION: return 93;
    default: return 0;
    }
}

void openjoysticks()
{
    if (!sdlactive()) return;
    size_t slot = 0;
    int count = SDL_NumJoysticks();
    for (int i = 0; i < count && slot < sticks.size(); ++i) {
        Stick s;
        if (SDL_IsGameController(i)) s.controller = SDL_GameControllerOpen(i);
        // Also the second chance for a device that has a mapping but would not open as a
        // controller.
        if (!s.controller) s.joystick = SDL_JoystickOpen(i);
        // A slot is used up only by a device that opened: if device 0 fails, device 1 becomes
        // joystick 0.
        if (s.controller || s.joystick) sticks[slot++] = s;
    }
}

void closejoysticks()
{
    for (auto& s : sticks) {
        if (s.controller) SDL_GameControllerClose(s.controller);
        if (s.joystick) SDL_JoystickClose(s.joystick);
        // The empty slot makes a second close do nothing and makes readrawjoystick return false.
        s = Stick{};
    }
}

// Fills out and returns true only for an attached device; on false, out is left as the caller had
// it.
bool readrawjoystick(int number, RawJoystick& out)
{
    if (number < 0 || number >= static_cast<int>(sticks.size())) return false;
    const Stick& s = sticks[static_cast<size_t>(number)];
    // The range is -32768 to 32767, so each side has its own divisor and both ends reach exactly
    // -1 and 1.
    auto axis = [](Sint16 v) { return v < 0 ? v / 32768.0 : v / 32767.0; };
    if (s.controller) {
        // A device can be unplugged before its removal event has been pumped; until then the slot
        // still holds the old pointer.
        if (!SDL_GameControllerGetAttached(s.controller)) return false;
        out.x = axis(SDL_GameControllerGetAxis(s.controller, SDL_CONTROLLER_AXIS_LEFTX));
        out.y = axis(SDL_GameControllerGetAxis(s.controller, SDL_CONTROLLER_AXIS_LEFTY));
        // A pad's cross pushes the stick fully, so pads without a stick still steer.
        if (SDL_GameControllerGetButton(s.controller, SDL_CONTROLLER_BUTTON_DPAD_LEFT)) out.x = -1;
        if (SDL_GameControllerGetButton(s.controller, SDL_CONTROLLER_BUTTON_DPAD_RIGHT)) out.x = 1;
        if (SDL_GameControllerGetButton(s.controller, SDL_CONTROLLER_BUTTON_DPAD_UP)) out.y = -1;
        // The cross is read after the stick and overrides it; down is positive, as on the stick's
        // axis.
        if (SDL_GameControllerGetButton(s.controller, SDL_CONTROLLER_BUTTON_DPAD_DOWN)) out.y = 1;
        out.button1 = SDL_GameControllerGetButton(s.controller, SDL_CONTROLLER_BUTTON_A) != 0;
        out.button2 = SDL_GameControllerGetButton(s.controller, SDL_CONTROLLER_BUTTON_B) != 0;
        return true;
    }
    if (s.joystick) {
        if (!SDL_JoystickGetAttached(s.joystick)) return false;
        // A device with fewer axes or buttons reads as centred and not pressed: with one axis, y
        // is 0.
        out.x = SDL_JoystickNumAxes(s.joystick) > 0 ? axis(SDL_JoystickGetAxis(s.joystick, 0)) : 0.0;
        out.y = SDL_JoystickNumAxes(s.joystick) > 1 ? axis(SDL_JoystickGetAxis(s.joystick, 1)) : 0.0;
        out.button1 = SDL_JoystickNumButtons(s.joystick) > 0 && SDL_JoystickGetButton(s.joystick, 0);
        out.button2 = SDL_JoystickNumButtons(s.joystick) > 1 && SDL_JoystickGetButton(s.joystick, 1);
        return true;
    }
    return false;
}

} // namespace platform
