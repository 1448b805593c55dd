// The KISS-over-TCP link to a sound-card modem on this machine.
#pragma once

#include <optional>

#include <string_view>

#include "core/text.h"

namespace harbor {

struct Station;


// The button's tool tip names the address a click opens or closes.
void ShowTcpAddress(Station& st);
// The "Connect SOUND MODEM TNC" button.
void CmdConnectTCPClick(Station& st);
// Socket events.
void WskissConnect(Station& st);
void WskissDataArrival(Station& st, ByteView bytes);
void WskissClose(Station& st);
// The attempt failed before the link was up (refused, reset, unreachable).
void WskissError(Station& st, std::string_view reason);
// Link-timer step: an attempt unanswered for too long fails; a link that
// dropped by itself is tried again.
void TcpCheckOpeningTimeout(Station& st);
// Seconds until an opening times out or the next reconnect attempt is due.
std::optional<float> TcpDeadline(const Station& st);
// Closes the socket quietly; the AX.25 state is left alone.
void ForceKissDisconnect(Station& st);

}  // namespace harbor
