/*
 * Advances the play-time counters from the time of day, by at most one second per call however
 * long the gap was.
 */
#include "core/playtime.h"

#include "platform/platform.h"

#include <ctime>

PlayTime playtime;

void advanceplaytimeat(long now)
{
    // The first call only notes the time, so nothing is counted for it.
    if (playtime.lastsecond < 0) {
        playtime.lastsecond = now;
        return;
    }
    // A small step back counts nothing until the clock catches up. A drop of more than an hour is
    // taken as midnight or a clock change: 86399 to 0 counts one second.
    if (now >= playtime.lastsecond + 1 || now < playtime.lastsecond - 3600) {
        playtime.lastsecond = now;
        if (++playtime.seconds >= 60) {
            playtime.seconds = 0;
            if (++playtime.minutes >= 60) {
                playtime.minutes = 0;
                if (++playtime.hours >= 24) {
                    playtime.hours = 0;
                    // Days stop at the largest value instead of overflowing.
                    if (playtime.days < INT32_MAX) ++playtime.days;
                }
            }
        }
    }
}

void advanceplaytime()
{
    if (platform::headless()) {
        // Headless runs follow the virtual clock, so that they repeat exactly.
        advanceplaytimeat(static_cast<long>(platform::now()) % 86400);
        return;
    }
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    advanceplaytimeat(local.tm_hour * 3600L + local.tm_min * 60L + local.tm_sec);
}
