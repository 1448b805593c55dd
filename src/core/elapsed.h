#pragma once

namespace harbor {

inline constexpr float kSecondsPerDay = 86400.0f;

// Seconds between two time-of-day readings; a reading smaller than the start
// means the clock passed midnight in between.
inline float ElapsedSeconds(float start, float now) {
    return now >= start ? now - start : now + kSecondsPerDay - start;
}

}  // namespace harbor
