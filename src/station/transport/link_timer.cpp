/*
 * Runs the station's timed work and tells how long it can wait for the next tick. A running TNC
 * set-up takes over both functions; otherwise the deadline is the earliest among the tick's steps,
 * so a new step needs its deadline here too.
 */
#include "station/transport/link_timer.h"

#include "station/tools/beacon.h"
#include "station/channel/file_transfer.h"
#include "station/transport/kiss_port.h"
#include "station/channel/links.h"
#include "station/transport/serial_link.h"
#include "station/transport/tnc_setup.h"
#include "station/transport/tcp_link.h"
#include "station/station.h"
#include "station/tools/address_book_script.h"

namespace harbor {

void LinkTimerTick(Station& st) {
    // A TNC set-up sequence holds the timer: nothing is received, retried or
    // sent while it talks to the TNC.
    if (TncSetupRunning(st)) {
        TncSetupStep(st);
        return;
    }
    // Polling first puts waiting KISS bytes in the buffer before the quiet-time step judges it.
    SerialPoll(st);
    KissQuietTimeStep(st);
    TcpCheckOpeningTimeout(st);
    LinksTick(st);
    BeaconCheck(st);
    TransferTick(st);
    BookScriptTick(st);
}

std::optional<float> LinkTimerDeadline(const Station& st) {
    if (TncSetupRunning(st)) return TncSetupDue(st);
    std::optional<float> due;
    for (auto d : {SerialDeadline(st), KissQuietDeadline(st), TcpDeadline(st), LinksDeadline(st), BeaconDeadline(st),
                   TransferDeadline(st), BookScriptDeadline(st)})
        if (d && (!due || *d < *due)) due = d;
    return due;
}

}  // namespace harbor
