/*
 * Reports a stalled or failed serial write once: pending() times bytes that do not shrink, and
 * said_ is shared by both reports.
 */
#include "station/transport/write_watch.h"

#include "core/elapsed.h"

namespace harbor {

bool WriteWatch::sayOnce() {
    if (said_) return false;
    said_ = true;
    return true;
}

bool WriteWatch::pending(std::size_t count, float now) {
    if (count == 0) {
        last_ = 0;
        return false;
    }
    // Moving out, however slowly, is no stall.
    if (last_ == 0 || count < last_) since_ = now;
    last_ = count;
    return ElapsedSeconds(since_, now) >= kSerialStallSeconds && sayOnce();
}

bool WriteWatch::failed() { return sayOnce(); }

void WriteWatch::wrote(std::size_t count) {
    // last_ must be 0 too, so a stall is not repeated while bytes wait.
    if (count == 0 && last_ == 0) said_ = false;
}

}  // namespace harbor
