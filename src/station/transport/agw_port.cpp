#include "station/transport/agw_port.h"

#include <exception>

#include "ax25/ax25_codec.h"
#include "ax25/link_frames.h"
#include "station/channel/frame_dispatch.h"
#include "station/console/console_output.h"
#include "station/station.h"
#include "station/transport/frame_out.h"

namespace harbor {

void AgwLinkUp(TncPort& port) {
    // Interop: no 'X' registration of the station's call. An engine answers
    // connects to a registered call with its own link layer (Dire Wolf does),
    // and this terminal runs its own: both would answer the same SABM.
    // Raw frames need none.
    port.socket.send(port.agw.link.open(port.radioPortInUse));
}

void SendAgwAx25(Station& st, TncPort& port, ByteView ax25) {
    if (port.active != PortKind::Agw || port.socket.state() != TcpState::Connected) return;
    const Bytes message = port.agw.link.send(ax25, port.radioPortInUse, Ax25DecodeCall(ax25, kAddressLength),
                                             Ax25DecodeCall(ax25, 0), st.Now());
    if (message.empty()) return;
    ShowSentFrame(st, port, ax25);
    port.socket.send(message);
}

void AgwDataArrival(Station& st, TncPort& port, ByteView bytes) {
    port.agw.link.receive(bytes, port.radioPortInUse, st.Now(), [&](ByteView ax25) {
        try {
            if (auto f = DecodeFrame(ax25, port.number())) Ax25ProcessFrame(st, *f);
        } catch (const std::exception& e) {
            // Only that frame is lost, and said.
            ReportDroppedFrame(st, ax25.size(), e);
        }
    });
}

}  // namespace harbor
