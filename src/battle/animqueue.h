// The battle's own command queue for attack animations: 16-bit entries pushed
// in execution order, then reversed so that the first pushed is the first
// popped. It is the battle's own, so that a full script stack can never throw
// the animation's command stream out of step.
#pragma once

#include <cstdint>
#include <vector>

class AnimQueue {
public:
    static constexpr int capacity = 8192;   // entries; a push past it is refused and logged
    static constexpr int endreserve = 800;  // room an animation keeps for the commands after its last hit
    void push(int32_t v);
    // 0 with one debug-log line when empty.
    int32_t pop();
    int depth() const { return static_cast<int>(entries_.size()); }
    // Reverses everything above the base.
    void reverse(int base);
    // Discards entries down to the base; returns false when the queue was
    // already shallower than the base (the caller reports it).
    bool discardto(int base);
    void clear() { entries_.clear(); }
private:
    std::vector<int16_t> entries_;
};
