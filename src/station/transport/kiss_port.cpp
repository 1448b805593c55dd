/*
 * Carries AX.25 frames over KISS in both directions, for serial and TCP alike. Outgoing frames are
 * encoded and written to the open port. Incoming bytes gather in st.kiss until
 * StationExtractFrames cuts them and passes each frame through KissDispatchFrame to the AX.25
 * layer. Serial bytes wait for a short silence, timed by KissQuietTimeStep.
 */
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
}

void SendKissAx25(Station& st, ByteView ax25) {
    Bytes framed = KissEncodeFrame(ax25, st.RadioPortInUse);
    if (framed.empty()) return;
    const bool open = (st.ActiveTransport == PortKind::Serial && st.io.serial.isOpen()) ||
                      (st.ActiveTransport == PortKind::Tcp && st.io.tcp.state() == TcpState::Connected);
    if (!open) return;
    ShowSentFrame(st, ax25);
    KISS_SendBytes(st, framed);
}

void KISS_SendBytes(Station& st, ByteView kissFrame) {
    if (st.ActiveTransport == PortKind::Tcp && st.io.tcp.state() == TcpState::Connected) {
        st.io.tcp.send(kissFrame);
    } else if (st.ActiveTransport == PortKind::Serial && st.io.serial.isOpen()) {
        SerialWrite(st, kissFrame);
    }
}

void KissDispatchFrame(Station& st, ByteView kissFrame) {
    // A TNC with several radios: only the chosen one's frames are ours to answer.
    ByteView ax25 = KissDataPayload(kissFrame, st.RadioPortInUse);
    if (ax25.empty()) return;
    try {
        Ax25ProcessFrame(st, ax25);
    } catch (const std::exception& e) {
        // A fault behind one frame costs that frame, said; the frames behind it still count.
        ReportDroppedFrame(st, ax25.size(), e);
    }
}

void StationExtractFrames(Station& st) {
    if (st.kiss.bProcessing) return;
    // Handling a frame may lead back here, and the flag turns such a nested call away. The guard
    // object clears it on every way out, exceptions included; left set, it would block later
    // passes.
    st.kiss.bProcessing = true;
    struct Done {
        KissState& kiss;
        ~Done() { kiss.bProcessing = false; }
    } done{st.kiss};
    KissExtractFrames(st.kiss, [&st](ByteView frame) { KissDispatchFrame(st, frame); });
}

void KissQuietTimeStep(Station& st) {
    auto& kiss = st.kiss;
    float now = st.Now();
    // A changed count means bytes came or went since the last step, so the silence is timed from
    // now.
    if (kiss.KissRxCount != kiss.KissLastCount) {
        kiss.KissLastCount = kiss.KissRxCount;
        kiss.KissLastChangeTime = now;
    }
    if (kiss.KissRxCount > 0 && !kiss.bProcessing &&
        ElapsedSeconds(kiss.KissLastChangeTime, now) >= kQuietSeconds) {
        StationExtractFrames(st);
        // A partial frame may stay buffered. Recording its size and the time restarts the wait, so
        // the next try comes 0.05 s later, not on every tick.
        kiss.KissLastCount = kiss.KissRxCount;
        kiss.KissLastChangeTime = st.Now();
    }
}

std::optional<float> KissQuietDeadline(const Station& st) {
    const auto& kiss = st.kiss;
    if (kiss.KissRxCount == 0) return std::nullopt;
    // New bytes: the step notes when they came.
    if (kiss.KissRxCount != kiss.KissLastCount) return 0.0f;
    // With the last change 0.02 s ago this gives 0.03 s; an overdue step gives 0, not a negative
    // wait.
    return std::max(0.0f, kQuietSeconds - ElapsedSeconds(kiss.KissLastChangeTime, st.Now()));
}

}  // namespace harbor
