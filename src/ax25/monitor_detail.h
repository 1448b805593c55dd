// The monitor's detailed form of a frame, for operators who want to see the
// protocol: time, path with the digipeaters used, frame name and numbers,
// poll/final and command/response, and whether we sent it.
#pragma once

#include <string>
#include <vector>

#include "core/text.h"

namespace harbor {

// One line, or more when the information field holds line breaks (the
// following lines indented). Nothing for a malformed frame.
std::vector<std::string> DetailLines(ByteView frame, bool sent, float secondsSinceMidnight);

}  // namespace harbor
