#pragma once

namespace harbor {

struct BeaconState {
    bool BeaconOn = false;
    int BeaconIntervalMinutes = 0;
    float BeaconLastTime = 0.0f;
};

}  // namespace harbor
