// Station addresses as operators type them.
#pragma once

#include <string>
#include <string_view>

namespace harbor {

// 1 to 6 letters or digits, optionally "-" and an SSID 0..15, in any case
// and with spaces around: the only calls an AX.25 address can carry.
bool IsValidCallsign(std::string_view call);
// Upper case with the SSID written plainly: "test-0" is "TEST", "n0call-07"
// is "N0CALL-7". Text that is not a valid call is only trimmed and upper-cased.
std::string NormalCall(std::string_view call);

inline constexpr std::string_view kInvalidCallsignBox = "Enter a valid callsign first (e.g. N0CALL or N0CALL-7).";

}  // namespace harbor
