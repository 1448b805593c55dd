// The periodic UI beacon to CQ.
#pragma once

#include <optional>

#include <string>
#include <string_view>
#include <vector>

#include "core/text.h"

namespace harbor {

struct Station;

// Longest interval whose seconds still fit a 16-bit count.
inline constexpr int kMaxBeaconMinutes = 546;

std::string BeaconText(std::string_view stationCallsign);
// The UI frame, or an empty array for a callsign that cannot be encoded.
Bytes BuildBeaconFrame(std::string_view stationCallsign);
// The same with another text (lines ended by CR), destination and path.
Bytes BuildBeaconFrame(std::string_view stationCallsign, std::string_view text, std::string_view destination,
                       const std::vector<std::string>& path);
// Text, destination and path from the per-user store; what cannot be used is
// said once, here, and its default used.
void LoadBeaconSetup(Station& st);

// The TNC ports it goes out on from now on, kept; false when the store refused.
bool SetBeaconPorts(Station& st, const std::vector<int>& ports);

void CmdBeaconToggleClick(Station& st);
void ResetBeaconTimer(Station& st);
// Link-timer step.
void BeaconCheck(Station& st);
// Seconds until the beacon is due; none while it is off.
std::optional<float> BeaconDeadline(const Station& st);
void SendBeacon(Station& st);

}  // namespace harbor
