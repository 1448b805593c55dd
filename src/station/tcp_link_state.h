#pragma once

namespace harbor {

struct TcpLinkState {
    bool TcpLinkOpen = false;
    // When the current attempt started, for the opening time limit.
    float OpeningSince = 0.0f;
    bool Opening = false;
};

inline constexpr float kTcpOpenTimeoutSeconds = 10.0f;

}  // namespace harbor
