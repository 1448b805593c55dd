// The KISS layer as the station uses it: frames out to the active transport,
// received bytes in through the receive buffer.
#pragma once

#include <optional>

#include "core/text.h"

namespace harbor {

struct Station;

// Escapes and frames an AX.25 frame and writes it to the KISS transport that
// ActiveTransport names. Without one (or with a frame too long for KISS)
// nothing is sent and nothing is said. Senders use SendAx25 (frame_out.h).
void SendKissAx25(Station& st, ByteView ax25);
// Writes one finished KISS frame to the active transport; failures are swallowed.
void KISS_SendBytes(Station& st, ByteView kissFrame);
// Hands the AX.25 frame behind a KISS data command to the dispatcher.
void KissDispatchFrame(Station& st, ByteView kissFrame);
// Cuts frames unless a cutting pass already runs; failures are swallowed
// and the buffer stays usable.
void StationExtractFrames(Station& st);
// Link-timer step: cut serial bytes once none has arrived for 0.05 s.
void KissQuietTimeStep(Station& st);
// Seconds until the quiet-time step has work; none while nothing is buffered.
std::optional<float> KissQuietDeadline(const Station& st);

}  // namespace harbor
