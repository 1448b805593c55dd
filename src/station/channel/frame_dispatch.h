#pragma once

#include "core/text.h"

namespace harbor {

struct Station;

// Every received AX.25 frame: validates the address field, writes the
// monitor line and routes the frame to the link it belongs to.
void Ax25ProcessFrame(Station& st, ByteView frame);

}  // namespace harbor
