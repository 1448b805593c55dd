// The callsign box as the station's own call, taken when a port opens.
#pragma once

#include <optional>
#include <string>

namespace harbor {

struct Station;

// Sets StationCallsign from the box; when the box is empty or holds no call
// an AX.25 address can carry, nothing is set and the refusal's text comes back.
std::optional<std::string> TakeStationCallsign(Station& st);

}  // namespace harbor
