// How long a transfer has heard nothing from the other side. The machines
// read no clock: they mark what they hear, and the station's timer passes
// `now`; the count starts at the first tick after the last thing heard, so
// it runs up to half a second late.
#pragma once

#include <algorithm>
#include <optional>

#include "core/elapsed.h"

namespace harbor {

// A peer heard from for this long is gone, or never was one.
inline constexpr float kYappQuietSeconds = 60.0f;

class YappQuietClock {
public:
    void heard() { heard_ = true; }
    void stop() { heard_ = timing_ = false; }

    // True once the limit has passed without anything heard.
    bool expired(float now) {
        if (heard_ || !timing_) {
            heard_ = false;
            timing_ = true;
            since_ = now;
            return false;
        }
        return ElapsedSeconds(since_, now) >= kYappQuietSeconds;
    }

    // Seconds until expired() has work.
    float deadline(float now) const {
        if (heard_ || !timing_) return 0.5f;
        return std::max(0.0f, kYappQuietSeconds - ElapsedSeconds(since_, now));
    }

private:
    bool heard_ = false;
    bool timing_ = false;
    float since_ = 0.0f;
};

}  // namespace harbor
