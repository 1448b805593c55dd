#pragma once

#include <string>
#include <vector>

namespace harbor {

struct BeaconState {
    bool BeaconOn = false;
    int BeaconIntervalMinutes = 0;
    float BeaconLastTime = 0.0f;
    // From the per-user store; an empty text is the standard one.
    std::string Text;
    std::string Destination = "CQ";
    std::vector<std::string> Path;
    // The TNC ports it goes out on, each in turn.
    std::vector<int> Ports{1};
    // The charset and text the beacon last could not send, said once.
    std::string RefusedText;
};

}  // namespace harbor
