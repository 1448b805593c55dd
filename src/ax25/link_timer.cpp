/*
 * Runs one timer step for the station: takes in serial bytes, then checks KISS, TCP, the primary
 * link's timeouts, its send queue and the beacon, in that order.
 */
#include "ax25/link_timer.h"

#include "ax25/primary_data.h"
#include "ax25/primary_link.h"
#include "console/beacon.h"
#include "kiss/kiss_transport.h"
#include "kiss/tcp_link.h"
#include "station/station.h"

namespace harbor {

namespace {

void SerialPoll(Station& st) {
    if (st.ActiveTransport != "SERIAL" || !st.io.serial.isOpen() || st.io.serial.inBufferCount() < 1) return;
    Bytes bytes = st.io.serial.read();
    if (Upper(st.input.SerialMode) != "NORMAL") KissAppendBytes(st.kiss, bytes);
}

}  // namespace

void LinkTimerTick(Station& st) {
    SerialPoll(st);
    KissQuietTimeStep(st);
    TcpCheckOpeningTimeout(st);
    auto& p = st.primary;
    if (p.ConnectPending) PrimaryCheckConnectTimeout(st);
    if (p.DisconnectPending) PrimaryCheckDisconnectTimeout(st);
    if (p.SessionActive) PrimaryCheckIFrameTimeout(st);
    // SessionActive is read again because the timeout checks above can reset the session. Queued
    // text waits until no frame is outstanding.
    if (p.SessionActive && st.yapp.YappMode != 2 && !p.PrimarySendQueue.empty() && p.Outstanding == 0)
        PrimaryFlushQueue(st);
    BeaconCheck(st);
}

}  // namespace harbor
