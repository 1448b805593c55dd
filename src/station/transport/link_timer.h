#pragma once

#include <optional>

namespace harbor {

struct Station;

// One tick: serial poll, KISS quiet time, link timeouts, the send queue and
// the beacon, in that order. It may run every 100 ms, or only when
// LinkTimerDeadline says it has work: every step does what is due by the clock.
void LinkTimerTick(Station& st);
// Seconds until the tick has work; none while nothing is timed.
std::optional<float> LinkTimerDeadline(const Station& st);

}  // namespace harbor
