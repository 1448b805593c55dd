// The KISS-over-TCP link to a sound-card modem on this machine.
#pragma once

#include <string_view>

#include "core/text.h"

namespace harbor {

struct Station;

inline constexpr std::string_view kKissHost = "127.0.0.1";
inline constexpr std::uint16_t kKissPort = 8100;

// The "Connect SOUND MODEM TNC" button.
void CmdConnectTCPClick(Station& st);
// Socket events.
void WskissConnect(Station& st);
void WskissDataArrival(Station& st, ByteView bytes);
void WskissClose(Station& st);
// The attempt failed before the link was up (refused, reset, unreachable).
void WskissError(Station& st, std::string_view reason);
// Link-timer step: an attempt unanswered for too long fails.
void TcpCheckOpeningTimeout(Station& st);
// Closes the socket quietly; the AX.25 state is left alone.
void ForceKissDisconnect(Station& st);

}  // namespace harbor
