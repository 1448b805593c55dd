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

void HandleMessage(Station& st, TncPort& port, const AgwFrame& message) {
    // Another radio port is another radio: a call heard there is not ours to answer here.
    if (message.header.port != port.radioPortInUse) return;
    const ByteView ax25 = AgwRawFramePayload(message);
    if (ax25.empty()) return;
    // Interop: an engine may show its raw-monitoring clients the frames it
    // transmits for them; ours coming back are not the far station's.
    if (port.agw.sent.takeEcho(ax25, st.Now())) return;
    Ax25ProcessFrame(st, ax25, port.number());
}

}  // namespace

void AgwLinkUp(TncPort& port) {
    port.agw.receiver.reset();
    port.agw.sent.clear();
    // Interop: no 'X' registration of the station's call. An engine answers
    // connects to a registered call with its own link layer (Dire Wolf does),
    // and this terminal runs its own: both would answer the same SABM.
    // Raw frames need none.
    port.socket.send(AgwRawMonitoringRequest(port.radioPortInUse));
}

void SendAgwAx25(Station& st, TncPort& port, ByteView ax25) {
    if (port.active != PortKind::Agw || port.socket.state() != TcpState::Connected) return;
    const Bytes message =
        AgwRawFrameMessage(port.radioPortInUse, Ax25DecodeCall(ax25, kAddressLength), Ax25DecodeCall(ax25, 0), ax25);
    if (message.empty()) return;
    ShowSentFrame(st, port, ax25);
    port.socket.send(message);
    port.agw.sent.note(ax25, st.Now());
}

void AgwDataArrival(Station& st, TncPort& port, ByteView bytes) {
    // Cut as we go, as over KISS: the buffer never holds more than a piece.
    constexpr std::size_t kPiece = 64 * 1024;
    while (!bytes.empty()) {
        const auto piece = bytes.first(std::min(kPiece, bytes.size()));
        port.agw.receiver.append(piece);
        while (auto message = port.agw.receiver.next()) {
            try {
                HandleMessage(st, port, *message);
            } catch (const std::exception& e) {
                // Only that frame is lost, and said.
                ReportDroppedFrame(st, AgwRawFramePayload(*message).size(), e);
            }
        }
        bytes = bytes.subspan(piece.size());
    }
}

}  // namespace harbor
