// Every AX.25 frame the terminal sends leaves through here, to whichever
// port is open: KISS (TCP or serial) or an AGW engine.
#pragma once

#include "core/text.h"

namespace harbor {

struct Station;

// Without an open port (or with a frame the port cannot carry) nothing is
// sent and nothing is said.
void SendAx25(Station& st, ByteView ax25);
// The monitor's detail lines for a frame about to go out, when they are on.
void ShowSentFrame(Station& st, ByteView ax25);

}  // namespace harbor
