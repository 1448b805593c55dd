// UI frames the operator sends by hand ("unproto"), and the UI frame builder
// the beacon shares.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ax25/address_line.h"
#include "core/text.h"

namespace harbor {

struct Station;

// Longest information field of one UI frame; longer text goes in several.
inline constexpr std::size_t kMaxUiInfo = 256;

// A UI frame (PID F0) from source; command sets the destination's C bit.
// Empty when a call holds a character an address cannot carry.
Bytes BuildUiFrame(std::string_view source, const AddressPath& to, std::string_view info, bool command);

// Sends text + CR through TNC port `port`; refused with a message (and
// false) when that port is not open.
bool SendUnproto(Station& st, const AddressPath& to, std::string_view text, int port = 1);
// The console's "/unproto [N:]DEST [VIA D1[,D2...]] TEXT" (N: the TNC port,
// 1 without); false when refused. The monitor's box takes "[N:]DEST ..." too.
bool UnprotoCommand(Station& st, std::string_view args);

// The box beside the monitor and its switch.
void EditUnprotoDestination(Station& st, std::string_view text);
void SetMonitorUnproto(Station& st, bool on);
// A line typed on the monitor pane while unproto is on there.
void SendMonitorUnproto(Station& st, std::string_view line);

}  // namespace harbor
