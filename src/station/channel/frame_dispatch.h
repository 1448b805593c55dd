#pragma once

#include "core/text.h"

namespace harbor {

struct Station;

// Every AX.25 frame received on TNC port `port`: validates the address
// field, writes the monitor line and routes the frame to the link it belongs
// to; answers go out on the same port.
void Ax25ProcessFrame(Station& st, ByteView frame, int port = 1);

}  // namespace harbor
