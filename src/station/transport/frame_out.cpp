#include "station/transport/frame_out.h"

#include "ax25/link_frames.h"
#include "ax25/monitor_detail.h"
#include "station/channel/channel.h"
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
    const auto f = DecodeFrame(ax25, port.number());
    if (!f) return;
    // Our link's frames are read with its modulus; the others (beacons,
    // replies outside a link) have no sequence numbers that need one.
    const int n = FindChannelByCalls(st.channels, f->destination, f->source, port.number());
    const Modulus modulus = n >= 1 && st.channels[n].link.extended() ? kModulo128 : kModulo8;
    for (const auto& line : DetailLines(*f, true, st.Now(), {st.text.fallback, st.text.send}, modulus))
        PrintMonitorFrame(st, port.number(), line);
}

}  // namespace harbor
