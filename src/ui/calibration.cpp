/*
 * Walks the player through stages that record the stick's centre, derive four thresholds and
 * choose the use button. Each step samples joycal, turns a button press and release into one
 * event, and lets that event advance the stage; draw then shows the prompt and marker for the
 * stage reached. Results go into joycal as they are taken, while savejoyset runs only after the
 * last stage. A static initialiser hooks the screen into joystickcalibration.
 */
#include "ui/calibration.h"

#include "data/font.h"
#include "gfx/input.h"
#include "gfx/text.h"
#include "gfx/video.h"
#include "state/gamestate.h"
#include "ui/screen.h"

#include <cmath>
#include <string>

namespace {

int nearestint(double v) { return static_cast<int>(std::nearbyint(v)); }

class CalibrationScreen : public Screen {
public:
    // Keys and the close request only: the controls would feed the joystick
    // being calibrated back into the screen.
    FrameRules rules() const override { return {.primekeys = false, .controls = false}; }

    bool step() override
    {
        blink = !blink;
        if (keyval(scancode::esc) > 1) return false;
        // Stick 1 is tried only when reading stick 0 returns false.
        if (!readjoy(joycal, 0)) readjoy(joycal, 1);

        bool b1 = joycal[joyfield::button1] == 0, b2 = joycal[joyfield::button2] == 0;
        bool press = false;
        // A press counts on release: 0 waits for a button, 1 waits until both are up, 2 is one
        // idle frame. Buttons are assigned as each press begins, so a later press overrides an
        // earlier one; with both down, button 1 wins.
        if (tracking == 0) {
            if (b2) {
                joycal[joyfield::usebutton] = 3;
                joycal[joyfield::menubutton] = 2;
            }
            if (b1) {
                joycal[joyfield::usebutton] = 2;
                joycal[joyfield::menubutton] = 3;
            }
            if (b1 || b2) tracking = 1;
        } else if (tracking == 1) {
            if (!b1 && !b2) {
                tracking = 2;
                press = true;
            }
        } else {
            tracking = 0;
        }
        if (countdown > 0) --countdown;

        x = joycal[joyfield::x];
        y = joycal[joyfield::y];
        if (press) {
            switch (stage) {
            case 0:
                // Releases in the first nine frames are dropped, such as that of a button held on
                // entry.
                if (countdown == 0) {
                    cx = x;
                    cy = y;
                    stage = 1;
                }
                break;
            // Each threshold lies about a third of the way back from the pushed position to the
            // centre: with cy 100 and y 10, 10 + 29.7 rounds to 40.
            case 1: joycal[joyfield::upthresh] = nearestint(y + 0.33 * (cy - y)); stage = 2; break;
            case 2: joycal[joyfield::downthresh] = nearestint(y - 0.33 * (y - cy)); stage = 3; break;
            case 3: joycal[joyfield::leftthresh] = nearestint(x + 0.33 * (cx - x)); stage = 4; break;
            case 4: joycal[joyfield::rightthresh] = nearestint(x - 0.33 * (x - cx)); stage = 5; break;
            case 5: stage = 6; countdown = 4; break;
            default: break;
            }
        } else if (stage == 6 && countdown == 0) {
            savejoyset();
            gen[genword::joyconfigured] = 1;
            return false;
        }
        return true;
    }

    // A fresh page each frame, so prompts and the arrow text never linger.
    void draw(int page) override
    {
        static const char* const prompts[] = {"Center Joystick and Press Button", "Push UP and Press Button",
                                              "Push DOWN and Press Button", "Push LEFT and Press Button",
                                              "Push RIGHT and Press Button", "Press the USE button", ""};
        struct Point {
            int x, y;
        };
        static constexpr Point arrows[] = {{160, 45}, {160, 155}, {50, 110}, {260, 110}};
        clearpage(page);
        centerbox(160, 100, 100, 80, 1, page);
        centerbox(160, 100, 20, 20, 3, page);
        // The offset needs the centre, so the marker waits for stage 1; ten units of travel move
        // it one pixel.
        if (stage >= 1) centerbox(nearestint(160 + 0.1 * (x - cx)), nearestint(100 + 0.1 * (y - cy)), 10, 10, 15, page);
        if (stage >= 1 && stage <= 4) {
            const Point& a = arrows[stage - 1];
            edgeprint("This way!", a.x - 36, a.y - 5, uilook[15], page);
        }
        textcolor(uilook[13], 0);
        printstr("Calibrate Joystick", 88, 8, page);
        textcolor(uilook[blink ? 3 : 4], 0);
        std::string prompt = prompts[stage];
        printstr(prompt, centretextx(prompt, 160), 174, page);
        std::string pos = "X=" + numtext(x) + " Y=" + numtext(y);
        printstr(pos, centretextx(pos, 160), 184, page);
    }

private:
    int stage = 0, tracking = 0, countdown = 10, cx = 0, cy = 0, x = 0, y = 0;
    bool blink = false;
};

const bool calibrationset = [] {
    joystickcalibration = calibratejoystick;
    return true;
}();

} // namespace

void calibratejoystick()
{
    CalibrationScreen s;
    runscreen(s);
}
