// The KISS layer as a port uses it: frames out to its TCP or serial link,
// received bytes in through its receive buffer.
#pragma once

#include <optional>

#include "core/text.h"

namespace harbor {

struct Station;
class TncPort;

// Escapes and frames an AX.25 frame and writes it to the port's KISS link.
// Without one (or with a frame too long for KISS) nothing is sent and nothing
// is said. Senders use the port as a FrameSink.
void SendKissAx25(Station& st, TncPort& port, ByteView ax25);
// Writes one finished KISS frame to the port's link; failures are swallowed.
void KISS_SendBytes(Station& st, TncPort& port, ByteView kissFrame);
// Cuts frames unless a cutting pass already runs; a fault behind one frame
// costs that frame and the buffer stays usable.
void StationExtractFrames(Station& st, TncPort& port);
// Link-timer step: cut serial bytes once none has arrived for 0.05 s.
void KissQuietTimeStep(Station& st);
// Seconds until the quiet-time step has work; none while nothing is buffered.
std::optional<float> KissQuietDeadline(const Station& st);

}  // namespace harbor
