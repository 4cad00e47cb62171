// The evaluation stack shared by every running script (and borrowed by the
// battle as its animation queue): a byte buffer that grows in 32 KB steps.
#include "script/scriptcore.h"

#include "state/exit.h"
#include "util/debuglog.h"

#include <cstring>

EvalStack evalstack;

namespace {
constexpr size_t stackstep = 32768;
std::vector<uint8_t>& stackbuf = evalstack.buf;
size_t& stackused = evalstack.used;

void pushbytes(const void* v, size_t n)
{
    if (stackused + n > stackbuf.size()) {
        try {
            stackbuf.resize(stackbuf.size() + stackstep);
        } catch (const std::bad_alloc&) {
            debuglog("stack: out of memory");
            return;
        }
    }
    std::memcpy(stackbuf.data() + stackused, v, n);
    stackused += n;
}

bool popbytes(void* v, size_t n)
{
    if (stackused < n) {
        debuglog("underflow");
        return false;
    }
    stackused -= n;
    std::memcpy(v, stackbuf.data() + stackused, n);
    return true;
}
}

void makeevalstack()
{
    stackused = 0;
    try {
        stackbuf.assign(stackstep, 0);
    } catch (const std::bad_alloc&) {
        stackbuf.clear();
        debuglog("Not enough memory for stack");
    }
}

void push32(int32_t v) { pushbytes(&v, 4); }
int32_t pop32()
{
    int32_t v = 0;
    return popbytes(&v, 4) ? v : 0;
}
void push16(int32_t v)
{
    int16_t h = static_cast<int16_t>(v);
    pushbytes(&h, 2);
}
int32_t pop16()
{
    int16_t h = 0;
    return popbytes(&h, 2) ? h : 0;
}
int evalstackbytes() { return static_cast<int>(stackused); }

// The 32-bit word k places below the top (0 = the top), for the call-chain
// walk; false when it lies below the bottom.
bool peekstack32(int k, int32_t& out)
{
    int64_t at = static_cast<int64_t>(stackused) - 4 * (static_cast<int64_t>(k) + 1);
    if (at < 0) return false;
    std::memcpy(&out, stackbuf.data() + at, 4);
    return true;
}

void releasescriptstacks()
{
    stackbuf.clear();
    stackbuf.shrink_to_fit();
    stackused = 0;
}

// The exit frees the script stacks.
static const bool exithooked = [] {
    exithooks.releasescripts = releasescriptstacks;
    return true;
}();
