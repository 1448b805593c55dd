#include "station/transport/frame_out.h"

#include "ax25/monitor_detail.h"
#include "station/console/console_output.h"
#include "station/station.h"
#include "station/transport/agw_port.h"
#include "station/transport/kiss_port.h"

namespace harbor {

void SendAx25(Station& st, TncPort& port, ByteView ax25) {
    switch (port.active) {
    case PortKind::Agw: SendAgwAx25(st, port, ax25); break;
    case PortKind::Tcp:
    case PortKind::Serial: SendKissAx25(st, port, ax25); break;
    case PortKind::None: break;
    }
}

void ShowSentFrame(Station& st, const TncPort& port, ByteView ax25) {
    if (!st.MonitorDetail) return;
    for (const auto& line : DetailLines(ax25, true, st.Now(), {st.text.fallback, st.text.send}))
        PrintMonitorFrame(st, port.number(), line);
}

}  // namespace harbor
