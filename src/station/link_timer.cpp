#include "station/link_timer.h"

#include "station/beacon.h"
#include "station/file_transfer.h"
#include "station/kiss_port.h"
#include "station/links.h"
#include "station/serial_link.h"
#include "station/tnc_setup.h"
#include "station/tcp_link.h"
#include "station/station.h"

namespace harbor {

void LinkTimerTick(Station& st) {
    // A TNC set-up sequence holds the timer: nothing is received, retried or
    // sent while it talks to the TNC.
    if (TncSetupRunning(st)) {
        TncSetupStep(st);
        return;
    }
    SerialPoll(st);
    KissQuietTimeStep(st);
    TcpCheckOpeningTimeout(st);
    LinksTick(st);
    BeaconCheck(st);
    TransferTick(st);
}

}  // namespace harbor
