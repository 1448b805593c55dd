#pragma once

#include <cstdint>
#include <string>

#include "setup/store_settings.h"
#include "setup/tnc_settings.h"
#include "station/transport/tcp_attempts.h"

namespace harbor {

// The socket to the sound modem: its KISS port, or its AGW port.
struct TcpLinkState {
    // Where the sound modem's KISS port is.
    std::string Host = "127.0.0.1";
    std::uint16_t Port = kDefaultKissPort;
    // What the socket speaks while the link is wanted; the AGW port's
    // address is the AGW state's.
    TncProtocol Protocol = TncProtocol::Kiss;
    // The button is on (the operator wants the link), up or not.
    bool TcpLinkOpen = false;
    // The attempt under way, and the reconnecting of a link that dropped
    // by itself: tried again every 10 s until it is back or the operator
    // presses the button.
    TcpAttempts attempts;
};

}  // namespace harbor
