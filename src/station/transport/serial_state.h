// The serial TNC link: whether the operator opened it, its mode, the KISS
// set-up sequence running on it, and what has been said about its writes.
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "core/station_text.h"
#include "station/transport/write_watch.h"

namespace harbor {

// One KISS set-up sequence on its way: commands written so far and when the
// last one went out; the station steps it when each pause has passed.
struct TncSetupRun {
    bool Running = false;
    int Written = 0;
    float WrittenAt = 0.0f;
    std::array<std::string, 3> Commands;
    std::string Message;
};

struct SerialState {
    bool SerialLinkOpen = false;
    // "KISS" or "NORMAL", read from the settings each time the port opens.
    std::string SerialMode = "KISS";
    TncSetupRun setup;
    // A write problem is said once until writes go through again.
    WriteWatch writes;
    // The plain-text TNC's output: a UTF-8 character cut between two reads
    // waits for the next one, or for a quiet time.
    StationTextJoiner plainText;
};

// Pauses after the three set-up commands.
inline constexpr std::array<float, 3> kTncSetupPauses = {0.5f, 0.5f, 1.5f};

}  // namespace harbor
