// A station picked in the list of stations heard: a connect to it on a
// channel that is free, never a line in the operator's input.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace harbor {

struct Station;

// The way back to a station heard by path ("D1*,D2"): the digipeaters that
// had repeated its frame, last first. Empty when it was heard directly, or
// when a repeated address is no callsign.
std::vector<std::string> PathBack(std::string_view heardPath);

// The channel for a connect the operator asks for: the shown one (the
// monitor's is channel 1) when free, else the lowest free of 2..5, channel 1
// last since it takes calls; 0 when all are in use.
int FreeConnectChannel(const Station& st);

// Connects to call by the path it was last heard on: on the shown channel
// (the monitor's is channel 1) when it is free, else on the lowest free of
// channels 2..5, channel 1 last, since it takes calls; its pane is shown.
// Says in the pane why not when no channel is free, the call already holds
// a link, or nothing can be sent. On `port`, or for 0 the port it was last
// heard on. Returns the channel, 0 for none.
int ConnectHeardStation(Station& st, std::string_view call, int port = 0);

}  // namespace harbor
