#pragma once

#include "core/text.h"

namespace harbor {

struct Station;
struct ReceivedFrame;

// Every AX.25 frame received, taken apart once by its port: writes the
// monitor line, notes the station heard and routes the frame to the link it
// belongs to; answers go out on the port it came in on.
void Ax25ProcessFrame(Station& st, const ReceivedFrame& f);
// The same for a frame's bytes received on TNC port `port`; a malformed
// address field is dropped.
void Ax25ProcessFrame(Station& st, ByteView frame, int port = 1);

}  // namespace harbor
