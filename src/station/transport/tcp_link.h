// The TCP link to a sound-card modem: its KISS port, or its AGW port. One
// socket, one of the two at a time; what differs is what the bytes mean.
#pragma once

#include <optional>

#include <string_view>

#include "core/text.h"
#include "setup/tnc_settings.h"

namespace harbor {

struct Station;


// The button's tool tip names the address a click opens or closes.
void ShowTcpAddress(Station& st);
// The "Connect SOUND MODEM TNC" button: closes the link that is open, or
// opens the protocol the settings choose (st.tnc.protocol).
void CmdConnectTCPClick(Station& st);
// Opens or closes the link of one protocol (the console's /tcp and /agw);
// the refusal when the other protocol's link is open.
std::optional<std::string> ToggleTncLink(Station& st, TncProtocol protocol, int port = 1);
// Socket events of port `port`'s socket; a port that does not exist hears none.
void WskissConnect(Station& st, int port = 1);
void WskissDataArrival(Station& st, ByteView bytes, int port = 1);
void WskissClose(Station& st, int port = 1);
// The attempt failed before the link was up (refused, reset, unreachable).
void WskissError(Station& st, std::string_view reason, int port = 1);
// Link-timer step: an attempt unanswered for too long fails; a link that
// dropped by itself is tried again.
void TcpCheckOpeningTimeout(Station& st);
// Seconds until an opening times out or the next reconnect attempt is due.
std::optional<float> TcpDeadline(const Station& st);
// Closes every port's socket quietly; the AX.25 state is left alone.
void ForceKissDisconnect(Station& st);

}  // namespace harbor
