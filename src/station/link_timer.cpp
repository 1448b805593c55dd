#include "station/link_timer.h"

#include "station/beacon.h"
#include "station/kiss_port.h"
#include "station/links.h"
#include "station/tcp_link.h"
#include "station/station.h"

namespace harbor {

namespace {

void SerialPoll(Station& st) {
    if (st.ActiveTransport != PortKind::Serial || !st.io.serial.isOpen() || st.io.serial.inBufferCount() < 1) return;
    Bytes bytes = st.io.serial.read();
    if (Upper(st.input.SerialMode) != "NORMAL") KissAppendBytes(st.kiss, bytes);
}

}  // namespace

void LinkTimerTick(Station& st) {
    SerialPoll(st);
    KissQuietTimeStep(st);
    TcpCheckOpeningTimeout(st);
    LinksTick(st);
    BeaconCheck(st);
}

}  // namespace harbor
