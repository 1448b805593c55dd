// State of the primary connection (channel 1).
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace harbor {

struct PrimarySession {
    bool SessionActive = false;
    bool ConnectPending = false;
    bool DisconnectPending = false;
    std::string RemoteCallsign;
    // Remote station at 0..6, own station at 7..13; all zero before the first link.
    std::array<std::uint8_t, 14> PrimaryHeader{};
    float PrimaryConnectTime = 0.0f;
    int PrimaryConnectTries = 0;
    float PrimaryDisconnectTime = 0.0f;
    int PrimaryDisconnectTries = 0;
    bool PersonalMailboxSession = false;

    int NsLocal = 0;     // V(S)
    int NrLocal = 0;     // V(R)
    int LastAckNr = 0;   // V(A)
    int Outstanding = 0;
    int PrimaryWindow = 1;
    std::string PrimarySendQueue;
    std::string PrimaryLastSent;

    // T1 for our own I frame: when it was (re)sent and how often it was resent.
    float PrimaryIFrameTime = 0.0f;
    int PrimaryIFrameTries = 0;
};

}  // namespace harbor
