/*
 * Carries AX.25 frames over a port's KISS link, TCP or serial. Outgoing frames are encoded, shown
 * on the monitor and written to whichever link is active. Received bytes wait in port.kiss until
 * an extraction call or the quiet-time step cuts them into frames, which are decoded and passed to
 * Ax25ProcessFrame.
 */
#include "station/transport/kiss_port.h"

#include <exception>

#include "station/channel/frame_dispatch.h"
#include "station/transport/frame_out.h"
#include "station/transport/serial_link.h"
#include "ax25/link_frames.h"
#include "kiss/kiss_codec.h"
#include "kiss/kiss_link.h"
#include "station/console/console_output.h"
#include "station/station.h"

namespace harbor {

namespace {

// A TNC with several radios: only the chosen one's frames are ours to answer.
Ax25FrameSink Dispatch(Station& st, TncPort& port) {
    // The station and port are captured by reference, so the sink must not outlive them; here it
    // is handed straight to the cutting call.
    return [&st, &port](ByteView ax25) {
        try {
            if (auto f = DecodeFrame(ax25, port.number())) Ax25ProcessFrame(st, *f);
        } catch (const std::exception& e) {
            // A fault behind one frame costs that frame, said; the frames behind it still count.
            ReportDroppedFrame(st, ax25.size(), e);
        }
    };
}

}  // namespace

void SendKissAx25(Station& st, TncPort& port, ByteView ax25) {
    Bytes framed = KissEncodeFrame(ax25, port.radioPortInUse);
    // Encoding comes before the monitor output, so a frame KISS cannot carry is never shown as
    // sent.
    if (framed.empty()) return;
    const bool open = (port.active == PortKind::Serial && port.device.isOpen()) ||
                      (port.active == PortKind::Tcp && port.socket.state() == TcpState::Connected);
    if (!open) return;
    ShowSentFrame(st, port, ax25);
    KISS_SendBytes(st, port, framed);
}

void KISS_SendBytes(Station& st, TncPort& port, ByteView kissFrame) {
    if (port.active == PortKind::Tcp && port.socket.state() == TcpState::Connected) {
        port.socket.send(kissFrame);
    } else if (port.active == PortKind::Serial && port.device.isOpen()) {
        // The result can be ignored because SerialWrite handles the reporting of its own failures.
        SerialWrite(st, kissFrame, port.number());
    }
}

void StationExtractFrames(Station& st, TncPort& port) {
    KissCutFrames(port.kiss, port.radioPortInUse, Dispatch(st, port));
}

void KissQuietTimeStep(Station& st) {
    st.ports.each([&](TncPort& port) { KissQuietStep(port.kiss, st.Now(), port.radioPortInUse, Dispatch(st, port)); });
}

std::optional<float> KissQuietDeadline(const Station& st) {
    std::optional<float> due;
    st.ports.each([&](const TncPort& port) {
        const auto d = KissQuietWait(port.kiss, st.Now());
        // Ports with no deadline are passed over: none, 0.04 and 0.02 give 0.02.
        if (d && (!due || *d < *due)) due = d;
    });
    return due;
}

}  // namespace harbor
