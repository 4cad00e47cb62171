// The wall clock and the date as scripts read them, and reseeding the one
// random generator of the run.
#include "script/cmdargs.h"

#include "state/random.h"
#include "platform/platform.h"

#include <ctime>

namespace {

std::tm localnow()
{
    // Every call reads the clock anew, so two commands in a row may answer from different seconds.
    std::time_t t = std::time(nullptr);
    std::tm out{};
    localtime_r(&t, &out);
    return out;
}

bool clockcommands(int32_t id)
{
    switch (id) {
    case cmd::systemhour: resultregister = localnow().tm_hour; return true;
    case cmd::systemminute: resultregister = localnow().tm_min; return true;
    case cmd::systemsecond: resultregister = localnow().tm_sec; return true;
    case cmd::systemday: resultregister = localnow().tm_mday; return true;
    // tm_mon counts from 0 and tm_year from 1900, so January is stored as 0 and the year 2000 as
    // 100.
    case cmd::systemmonth: resultregister = localnow().tm_mon + 1; return true;
    case cmd::systemyear: resultregister = localnow().tm_year + 1900; return true;
    case cmd::seedrandom: {
        const int32_t a = cmdarg(0, 0);
        // Zero asks for a seed from the clock; a negative number wraps to unsigned, so -1 seeds
        // with 4294967295.
        seedrandom(a != 0 ? static_cast<uint32_t>(a) : platform::clockseed());
        return true;
    }
    default: return false;
    }
}

CommandGroup reg(28, clockcommands);
}
