#pragma once

namespace harbor {

struct Station;

inline constexpr int kLinkTimerMs = 100;

// One 100 ms tick: serial poll, KISS quiet time, link timeouts, the send
// queue and the beacon, in that order.
void LinkTimerTick(Station& st);

}  // namespace harbor
