#include "state/playtime.h"

#include "platform/platform.h"
#include "state/gamestate.h"
#include "util/arith.h"

#include <ctime>

namespace {
long lastsecond = -1;   // seconds since midnight at the last advance
constexpr int daysword = 51, hoursword = 52, minutesword = 53, secondsword = 54;
// Scripts may write anything into these words; count on without overflowing.
void bump(int w) { gen[w] = wrapadd(gen.get(w), 1); }
}

void advanceplaytimeat(long now)
{
    if (lastsecond < 0) {
        lastsecond = now;
        return;
    }
    if (now < lastsecond + 1 && now >= lastsecond - 3600) return;
    lastsecond = now;
    bump(secondsword);
    if (gen[secondsword] >= 60) {
        gen[secondsword] = 0;
        bump(minutesword);
        if (gen[minutesword] >= 60) {
            gen[minutesword] = 0;
            bump(hoursword);
            if (gen[hoursword] >= 24) {
                gen[hoursword] = 0;
                if (gen[daysword] < 32767) gen[daysword] = gen[daysword] + 1;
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
