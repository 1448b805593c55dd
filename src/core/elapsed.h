#pragma once

#include <cstdio>
#include <string>

namespace harbor {

inline constexpr float kSecondsPerDay = 86400.0f;

// Seconds between two time-of-day readings; a reading smaller than the start
// means the clock passed midnight in between.
inline float ElapsedSeconds(float start, float now) {
    return now >= start ? now - start : now + kSecondsPerDay - start;
}

// A time of day as a clock shows it: "HH:MM", or "HH:MM:SS" with seconds.
inline std::string TimeOfDay(float secondsSinceMidnight, bool withSeconds = false) {
    long s = secondsSinceMidnight > 0.0f ? static_cast<long>(secondsSinceMidnight) : 0;
    s %= static_cast<long>(kSecondsPerDay);
    char out[16];
    if (withSeconds) std::snprintf(out, sizeof out, "%02ld:%02ld:%02ld", s / 3600, (s / 60) % 60, s % 60);
    else std::snprintf(out, sizeof out, "%02ld:%02ld", s / 3600, (s / 60) % 60);
    return out;
}

}  // namespace harbor
