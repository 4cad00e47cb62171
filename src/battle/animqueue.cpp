/*
 * Keeps the entries in a vector whose end is the top, so push, pop and discard all work there.
 */
#include "battle/animqueue.h"

#include "util/debuglog.h"

#include <algorithm>

void AnimQueue::push(int32_t v)
{
    if (depth() >= capacity) {
        debuglog("battle animation queue full: command dropped");
        return;
    }
    // Only the low 16 bits are kept: 40000 is popped as -25536.
    entries_.push_back(static_cast<int16_t>(static_cast<uint16_t>(v)));
}

int32_t AnimQueue::pop()
{
    if (entries_.empty()) {
        debuglog("battle animation queue underflow");
        return 0;
    }
    int32_t v = entries_.back();
    entries_.pop_back();
    return v;
}

void AnimQueue::reverse(int base)
{
    if (base < 0) base = 0;
    if (base >= depth()) return;
    std::reverse(entries_.begin() + base, entries_.end());
}

bool AnimQueue::discardto(int base)
{
    if (base < 0) base = 0;
    // Tested first, because resize would otherwise lengthen a shallower queue with zeros.
    if (depth() < base) return false;
    entries_.resize(static_cast<size_t>(base));
    return true;
}
