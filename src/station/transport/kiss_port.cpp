#include "station/transport/kiss_port.h"

#include <algorithm>
#include <exception>

#include "station/channel/frame_dispatch.h"
#include "station/transport/frame_out.h"
#include "station/transport/serial_link.h"
#include "core/elapsed.h"
#include "kiss/kiss_codec.h"
#include "station/console/console_output.h"
#include "station/station.h"

namespace harbor {

namespace {
constexpr float kQuietSeconds = 0.05f;

void DispatchFrame(Station& st, TncPort& port, ByteView kissFrame) {
    // A TNC with several radios: only the chosen one's frames are ours to answer.
    ByteView ax25 = KissDataPayload(kissFrame, port.radioPortInUse);
    if (ax25.empty()) return;
    try {
        Ax25ProcessFrame(st, ax25, port.number());
    } catch (const std::exception& e) {
        // A fault behind one frame costs that frame, said; the frames behind it still count.
        ReportDroppedFrame(st, ax25.size(), e);
    }
}

void QuietTimeStep(Station& st, TncPort& port) {
    auto& kiss = port.kiss;
    float now = st.Now();
    if (kiss.KissRxCount != kiss.KissLastCount) {
        kiss.KissLastCount = kiss.KissRxCount;
        kiss.KissLastChangeTime = now;
    }
    if (kiss.KissRxCount > 0 && !kiss.bProcessing && ElapsedSeconds(kiss.KissLastChangeTime, now) >= kQuietSeconds) {
        StationExtractFrames(st, port);
        kiss.KissLastCount = kiss.KissRxCount;
        kiss.KissLastChangeTime = st.Now();
    }
}

std::optional<float> QuietDeadline(const Station& st, const TncPort& port) {
    const auto& kiss = port.kiss;
    if (kiss.KissRxCount == 0) return std::nullopt;
    // New bytes: the step notes when they came.
    if (kiss.KissRxCount != kiss.KissLastCount) return 0.0f;
    return std::max(0.0f, kQuietSeconds - ElapsedSeconds(kiss.KissLastChangeTime, st.Now()));
}

}  // namespace

void SendKissAx25(Station& st, TncPort& port, ByteView ax25) {
    Bytes framed = KissEncodeFrame(ax25, port.radioPortInUse);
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
        SerialWrite(st, kissFrame, port.number());
    }
}

void StationExtractFrames(Station& st, TncPort& port) {
    if (port.kiss.bProcessing) return;
    port.kiss.bProcessing = true;
    struct Done {
        KissState& kiss;
        ~Done() { kiss.bProcessing = false; }
    } done{port.kiss};
    KissExtractFrames(port.kiss, [&](ByteView frame) { DispatchFrame(st, port, frame); });
}

void KissQuietTimeStep(Station& st) {
    st.ports.each([&](TncPort& port) { QuietTimeStep(st, port); });
}

std::optional<float> KissQuietDeadline(const Station& st) {
    std::optional<float> due;
    st.ports.each([&](const TncPort& port) {
        const auto d = QuietDeadline(st, port);
        if (d && (!due || *d < *due)) due = d;
    });
    return due;
}

}  // namespace harbor
