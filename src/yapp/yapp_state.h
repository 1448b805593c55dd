// YAPP state of the primary connection, as far as the link layer reads it.
#pragma once

namespace harbor {

struct YappState {
    int YappMode = 0;          // 2 while a transfer owns the link
    int YappTxState = 0;       // 10 and above: a send runs
    bool YappReceiving = false;
    bool YappSending = false;
    bool YappAckPending = false;
    bool YappAckQueued = false;
    bool YappAckQueueOverflow = false;
    bool YappAckOverflowReported = false;
    float YappAckTime = 0.0f;
    int YappAckRetries = 0;
};

void YappResetState(YappState& yapp);
void YappClearAckState(YappState& yapp);

}  // namespace harbor
