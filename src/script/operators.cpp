// Math and logic operators on commandargs. Arithmetic wraps in 32-bit two's
// complement on purpose; nothing here may overflow in the host language.
#include "script/scriptcore.h"

#include "state/random.h"
#include "script/commandtable.h"

#include <cmath>
#include <limits>

namespace {
// Doubles to int32: out of range saturates and NaN gives 0, never undefined.
int32_t saturate(double d)
{
    if (std::isnan(d)) return 0;
    if (d >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (d <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(d);
}

int32_t truthof(bool b) { return b ? 1 : 0; }
}

// The scripts' random numbers have 32768 steps over their range, as the
// game's authors were used to, drawn from the run's one seeded generator so
// that --seed and command 108 decide them.
static int32_t randomsteps() { return randint(32768); }

void evaluateoperator(int32_t id)
{
    const int32_t a = commandargs[0], b = commandargs[1];
    int32_t& r = resultregister;
    switch (id) {
    case 0: {
        double span = static_cast<double>(b) - static_cast<double>(a) + 1.0;
        double x = std::floor(randomsteps() / 32768.0 * span) + a;
        r = saturate(x);
        break;
    }
    case 1: r = saturate(std::nearbyint(std::pow(static_cast<double>(a), static_cast<double>(b)))); break;
    case 2:
        if (b == 0) reportscripterror("division by zero");
        else r = (b == -1) ? 0 : a % b;
        break;
    case 3:
        if (b == 0) reportscripterror("division by zero");
        else r = (b == -1) ? wrapneg(a) : a / b;
        break;
    case 4: r = wrapmul(a, b); break;
    case 5: r = wrapsub(a, b); break;
    case 6: r = wrapadd(a, b); break;
    case 7: r = a ^ b; break;
    case 8: r = a | b; break;
    case 9: r = a & b; break;
    case 10: r = truthof(a == b); break;
    case 11: r = truthof(a != b); break;
    case 12: r = truthof(a < b); break;
    case 13: r = truthof(a > b); break;
    case 14: r = truthof(a <= b); break;
    case 15: r = truthof(a >= b); break;
    case 16: writescriptvar(a, b); break;
    case 17: writescriptvar(a, wrapadd(readscriptvar(a), b)); break;
    case 18: writescriptvar(a, wrapsub(readscriptvar(a), b)); break;
    case 19: r = truthof(a == 0); break;
    case 20: r = truthof(a != 0 && b != 0); break;
    case 21: r = truthof(a != 0 || b != 0); break;
    case 22: r = truthof((a != 0) != (b != 0)); break;
    default: reportscripterror("unsupported math"); break;
    }
}

const char* operatorname(int32_t id)
{
    for (const auto& o : operatortable())
        if (o.id == id) return o.name;
    return "?";
}

const char* flowname(int32_t id)
{
    switch (id) {
    case 0: return "do";
    case 3: return "return";
    case 4: return "if";
    case 5: return "then";
    case 6: return "else";
    case 7: return "for";
    case 10: return "while";
    case 11: return "break";
    case 12: return "continue";
    case 13: return "exit";
    case 14: return "exitreturn";
    case 15: return "switch";
    default: return "?";
    }
}
