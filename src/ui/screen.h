// The screen runner. A screen is an object with its own state, a step and a
// draw; the runner owns the frame around them. See ui/README.md.
#pragma once

// How a screen's frame is laid out around its step and draw. The default is
// the usual frame: frame timer and keys, controls, step, draw, page exchange
// and present, fade countdown, frame wait.
struct FrameRules {
    // One key sampling before the first frame, so that a key still held from
    // the screen before is not a new press here.
    bool primekeys = true;
    // readcontrols every frame: the close request, the global keys (quit
    // chord, Alt+Enter, F12, joystick calibration) and the controls. Off: the
    // keys and the close request only.
    bool controls = true;
    // The play-time clock runs on this screen.
    bool playtime = false;
    // Script timers ticked every frame in this mode (0 walking, 1 battle,
    // 2 menus); -1 none. A timer that interrupts the mode ends the screen.
    int timers = -1;
    // Exchange and present the pages before drawing (the title screen shows
    // the page drawn in the frame before).
    bool exchangefirst = false;
    // A key wait instead of frames: the screen draws, then waits for one new
    // key press (waitkey), and its step looks at that key. No frame timer; the
    // wait counts frames as getkey does.
    bool keywait = false;
};

class Screen {
public:
    virtual ~Screen() = default;
    virtual FrameRules rules() const { return {}; }
    // Once, before the first frame.
    virtual void enter() {}
    // This frame's logic. False ends the screen at once (nothing more is drawn).
    virtual bool step() = 0;
    // Draws the frame on page.
    virtual void draw(int page) {}
    // When the fade countdown reaches 1: the music volume back and a fade in.
    virtual void fadingin();
    // Key waits: the key source (default getkey).
    virtual int waitkey();

    // Frames until the screen fades in: 0 none; counts down once per frame
    // and fades in on the frame it is 1.
    int fadecountdown = 0;
    // Key waits: the key the last wait returned.
    int lastkey = 0;
    // A timer interrupted the screen (it ended without its step saying so).
    bool interrupted = false;
};

// Runs s until its step returns false or a timer interrupts it. A screen may
// run another from its step and read that one's state afterwards.
void runscreen(Screen& s);
// runscreen in two parts, so that a test can drive a screen frame by frame:
// startscreen enters it (and samples the keys once when its rules say so);
// runframe runs one frame and is false once the screen has ended. Key waits
// run whole in runscreen only.
void startscreen(Screen& s);
bool runframe(Screen& s);

// The runner's halves, for the walking map, whose loop keeps its own order.
// The frame timer (frameperiod) and the key sampling.
void beginframe();
// drawpage and vispage change places and the new visible page is shown.
void exchangepages();
// One step of a fade countdown: true on the frame to fade in (the countdown
// is then 0).
bool fadecountdownstep(int& countdown);
// The frame wait; ends the frame (frame count, --frames, --shot, recording).
void framewait();

// The script timers as screens see them, set by the timers' owner at start-up:
// ticks them in a mode and tells whether one asks to interrupt that mode.
extern bool (*screentimers)(int mode);
