// Every AX.25 frame the terminal sends leaves through here, to a port's
// open link: KISS (TCP or serial) or an AGW engine.
#pragma once

#include "core/text.h"

namespace harbor {

struct Station;
class TncPort;

// Without an open link (or with a frame the port cannot carry) nothing is
// sent and nothing is said. Senders use the port as a FrameSink.
void SendAx25(Station& st, TncPort& port, ByteView ax25);
// The monitor's detail lines for a frame about to go out, when they are on.
void ShowSentFrame(Station& st, const TncPort& port, ByteView ax25);

}  // namespace harbor
