/*
 * Counts script timers down once per screen tick and acts when one runs out. Screens call
 * timersinterrupt through the screentimers hook; it ticks the shared timers array, then reports an
 * ended timer whose flag asks to interrupt. An ended timer is marked by a negative speed from
 * which the old speed can be recovered, and it stays that way until rearmtimers flips it back.
 * Texts in scripttexts follow the count through formatduration.
 */
#include "script/timers.h"

#include "script/scriptengine.h"
#include "state/gamestate.h"
#include "ui/screen.h"
#include "util/arith.h"

#include <string>

// Negative seconds count as zero, and unknown codes or a lone % at the end give nothing: 3725 with
// "%h:%M:%S" is 1:02:05.
std::string formatduration(int seconds, const std::string& pattern)
{
    long long s = seconds < 0 ? 0 : seconds;
    auto two = [](long long v) { return (v < 10 ? "0" : "") + std::to_string(v); };
    std::string out;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%') {
            out += pattern[i];
            continue;
        }
        if (++i >= pattern.size()) break;
        switch (pattern[i]) {
        case '%': out += '%'; break;
        case 'h': out += std::to_string(s / 3600); break;
        case 'H': out += two(s / 3600); break;
        case 'm': out += std::to_string((s / 60) % 60); break;
        case 'M': out += two((s / 60) % 60); break;
        case 's': out += std::to_string(s % 60); break;
        case 'S': out += two(s % 60); break;
        default: break;
        }
    }
    return out;
}

// Timer fields can be set to anything by scripts; wrap instead of overflowing.
static int32_t negminusone(int32_t v) { return wrapadd(wrapneg(v), -1); }

static ScriptString* timerslot(const ScriptTimer& t)
{
    if (t.textslot < 1 || t.textslot > static_cast<int>(scripttexts.size())) return nullptr;
    return &scripttexts[static_cast<size_t>(t.textslot - 1)];
}

void ticktimers(int mode)
{
    for (size_t i = 0; i < timers.size(); ++i) {
        ScriptTimer& t = timers[i];
        if (t.speed <= 0) continue;
        ScriptString* slot = timerslot(t);
        if (slot && slot->text.empty()) slot->text = formatduration(t.count, "%m:%S");
        t.ticks = wrapadd(t.ticks, 1);
        if (t.ticks >= t.speed) {
            t.count = wrapadd(t.count, -1);
            t.ticks = 0;
            if (slot && t.count >= 0) slot->text = formatduration(t.count, "%m:%S");
        }
        // Zero still lasts a full period: from ticks 0, count 3 at speed 18 ends on the 72nd tick,
        // when it reaches -1. Speed 18 then becomes -19, so later ticks skip the timer.
        if (t.count < 0) {
            t.speed = negminusone(t.speed);
            if (mode == 0) {
                if (t.trigger == -2) {
                    gameover = true;
                    quittotitle = 1;
                    return;
                }
                if (t.trigger >= 0) startscript(t.trigger, "timer", {static_cast<int>(i)});
            }
        }
    }
}

bool timersinterrupt(int mode)
{
    ticktimers(mode);
    for (const ScriptTimer& t : timers)
        if (t.speed < 0 && (t.flags & 1)) return true;
    return false;
}

void rearmtimers()
{
    for (ScriptTimer& t : timers) {
        if (t.speed < 0) {
            // -19 turns back into 18. With count 0 and ticks full, the timer ends again on its
            // next tick, and in mode 0 its trigger then runs.
            t.speed = negminusone(t.speed);
            t.count = 0;
            t.ticks = t.speed;
        }
    }
}

// Screens tick the timers through the runner.
static const bool timershooked = [] {
    screentimers = timersinterrupt;
    return true;
}();
