#pragma once

#include <cstdint>
#include <string>

namespace harbor {

struct TcpLinkState {
    // Where the sound modem's KISS port is.
    std::string Host = "127.0.0.1";
    std::uint16_t Port = 8100;
    // The button is on (the operator wants the link), up or not.
    bool TcpLinkOpen = false;
    // The link dropped by itself; it is tried again every 10 s until it is
    // back or the operator presses the button.
    bool Reconnecting = false;
    float RetrySince = 0.0f;
    // When the current attempt started, for the opening time limit.
    float OpeningSince = 0.0f;
    bool Opening = false;
};

inline constexpr float kTcpOpenTimeoutSeconds = 10.0f;
inline constexpr float kTcpRetrySeconds = 10.0f;

}  // namespace harbor
