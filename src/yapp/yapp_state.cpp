/*
 * Resets the YAPP fields at two depths: the acknowledgement fields alone, or those with the
 * transfer flags. Neither function touches YappMode.
 */
#include "yapp/yapp_state.h"

namespace harbor {

void YappClearAckState(YappState& yapp) {
    yapp.YappAckQueued = false;
    yapp.YappAckQueueOverflow = false;
    yapp.YappAckOverflowReported = false;
    yapp.YappAckPending = false;
    yapp.YappAckTime = 0.0f;
    yapp.YappAckRetries = 0;
}

void YappResetState(YappState& yapp) {
    YappClearAckState(yapp);
    yapp.YappTxState = 0;
    yapp.YappReceiving = false;
    yapp.YappSending = false;
}

}  // namespace harbor
