// Bytes on their way out to a serial TNC, watched: a write that fails, or
// bytes that stop moving out (flow control held, a device that takes
// nothing), are said once until writes go through again. Now comes in.
#pragma once

#include <cstddef>

namespace harbor {

// Bytes that wait this long without moving are reported.
inline constexpr float kSerialStallSeconds = 5.0f;

class WriteWatch {
public:
    // What the device still holds to write, at `now`; true when a stall is
    // to be said now.
    bool pending(std::size_t count, float now);
    // A write failed; true when it is to be said.
    bool failed();
    // A write went through with `count` bytes still to go out.
    void wrote(std::size_t count);
    // Bytes wait to go out: the watch wants a look soon.
    bool waiting() const { return last_ > 0; }
    void reset() { *this = WriteWatch{}; }

private:
    // True the first time only, until writes go through.
    bool sayOnce();
    bool said_ = false;
    std::size_t last_ = 0;
    float since_ = 0.0f;
};

}  // namespace harbor
