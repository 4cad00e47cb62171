/*
 * Runs two small looping programs that shift animated tiles. Each owns 20 words of tileanimdefs:
 * first tile, a tag that pauses it, nine operations and their nine arguments. Its offset, current
 * operation and remaining wait live in tileanimstate between frames. animatetiles advances both,
 * and setanimfrompatterns must follow it for the new offsets to reach the drawing.
 */
#include "world/tileanim.h"

#include "util/arith.h"

#include "state/gamestate.h"
#include "world/mapdeps.h"

namespace {

enum TileAnimOp { opend = 0, opup = 1, opdown = 2, opright = 3, opleft = 4, opwait = 5, optag = 6 };

// Offsets are game values that a long-running pattern may push far; wrap as
// 32-bit words do instead of overflowing.

void advance(int32_t& op) { op = op >= 8 ? 0 : op + 1; }

void animatepattern(int p)
{
    const int base = 20 * p;
    int32_t& offset = tileanimstate[0][p];
    int32_t& op = tileanimstate[1][p];
    int32_t& wait = tileanimstate[2][p];
    if (istag(tileanimdefs[base + 1], false)) return;
    // A wait that reaches 0 lets operations run in the same frame, so a wait of 3 resumes three
    // frames later.
    if (wait > 0) --wait;
    else wait = 0;
    if (op < 0 || op > 8) op = 0;   // a restored state from outside
    // At most ten operations run per frame, so a program without a wait can't loop forever.
    for (int n = 0; n < 10 && wait == 0; ++n) {
        int32_t code = tileanimdefs[base + 2 + op];
        int32_t arg = tileanimdefs[base + 11 + op];
        switch (code) {
        case opend:
            if (op != 0) offset = 0;
            op = 0;
            break;
        // Vertical moves count rows of 16 tiles: up 2 subtracts 32.
        case opup: offset = wrapadd64(offset, -int64_t(arg) * 16); advance(op); break;
        case opdown: offset = wrapadd64(offset, int64_t(arg) * 16); advance(op); break;
        case opright: offset = wrapadd64(offset, arg); advance(op); break;
        case opleft: offset = wrapadd64(offset, -int64_t(arg)); advance(op); break;
        case opwait: wait = arg; advance(op); break;
        case optag:
            // A tag that is off restarts the program at its first operation with no offset.
            if (!istag(arg, false)) {
                op = 0;
                offset = 0;
            } else {
                advance(op);
            }
            break;
        default: advance(op); break;
        }
    }
}

}  // namespace

void animatetiles()
{
    animatepattern(0);
    animatepattern(1);
}

int tileanimoffset(int pattern)
{
    if (pattern < 0 || pattern > 1) return 0;
    return wrapadd(tileanimdefs[20 * pattern], tileanimstate[0][pattern]);
}

void setanimfrompatterns() { setanim(tileanimoffset(0), tileanimoffset(1)); }
