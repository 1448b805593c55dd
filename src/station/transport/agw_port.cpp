#include "station/transport/agw_port.h"

#include <algorithm>
#include <exception>

#include "agw/agw_frame.h"
#include "ax25/ax25_codec.h"
#include "station/channel/frame_dispatch.h"
#include "station/console/console_output.h"
#include "station/station.h"
#include "station/transport/frame_out.h"

namespace harbor {

namespace {

void HandleMessage(Station& st, const AgwFrame& message) {
    // Another radio port is another radio: a call heard there is not ours to answer here.
    if (message.header.port != st.RadioPortInUse) return;
    const ByteView ax25 = AgwRawFramePayload(message);
    if (ax25.empty()) return;
    // Interop: an engine may show its raw-monitoring clients the frames it
    // transmits for them; ours coming back are not the far station's.
    if (st.agw.sent.takeEcho(ax25, st.Now())) return;
    Ax25ProcessFrame(st, ax25);
}

}  // namespace

void AgwLinkUp(Station& st) {
    st.agw.receiver.reset();
    st.agw.sent.clear();
    // Interop: no 'X' registration of the station's call. An engine answers
    // connects to a registered call with its own link layer (Dire Wolf does),
    // and this terminal runs its own: both would answer the same SABM.
    // Raw frames need none.
    st.io.tcp.send(AgwRawMonitoringRequest(st.RadioPortInUse));
}

void SendAgwAx25(Station& st, ByteView ax25) {
    if (st.ActiveTransport != PortKind::Agw || st.io.tcp.state() != TcpState::Connected) return;
    const Bytes message =
        AgwRawFrameMessage(st.RadioPortInUse, Ax25DecodeCall(ax25, kAddressLength), Ax25DecodeCall(ax25, 0), ax25);
    if (message.empty()) return;
    ShowSentFrame(st, ax25);
    st.io.tcp.send(message);
    st.agw.sent.note(ax25, st.Now());
}

void AgwDataArrival(Station& st, ByteView bytes) {
    // Cut as we go, as over KISS: the buffer never holds more than a piece.
    constexpr std::size_t kPiece = 64 * 1024;
    while (!bytes.empty()) {
        const auto piece = bytes.first(std::min(kPiece, bytes.size()));
        st.agw.receiver.append(piece);
        while (auto message = st.agw.receiver.next()) {
            try {
                HandleMessage(st, *message);
            } catch (const std::exception& e) {
                // Only that frame is lost, and said.
                ReportDroppedFrame(st, AgwRawFramePayload(*message).size(), e);
            }
        }
        bytes = bytes.subspan(piece.size());
    }
}

}  // namespace harbor
