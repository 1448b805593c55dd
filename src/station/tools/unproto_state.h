#pragma once

#include <string>

namespace harbor {

// Unproto from the monitor pane: off unless the operator turns it on, so
// lines typed there stay commands by default.
struct UnprotoState {
    bool FromMonitor = false;
    // "DEST [VIA D1[,D2...]]", as typed in the box beside the monitor.
    std::string destination = "CQ";
};

}  // namespace harbor
