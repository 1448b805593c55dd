#include "agw/agw_raw_link.h"

#include <algorithm>

#include "agw/agw_frame.h"

namespace harbor {

Bytes AgwRawLink::open(int radioPort) {
    receiver_.reset();
    sent_.clear();
    return AgwRawMonitoringRequest(radioPort);
}

Bytes AgwRawLink::send(ByteView ax25, int radioPort, std::string_view callFrom, std::string_view callTo, float now) {
    Bytes message = AgwRawFrameMessage(radioPort, callFrom, callTo, ax25);
    if (!message.empty()) sent_.note(ax25, now);
    return message;
}

void AgwRawLink::receive(ByteView bytes, int radioPort, float now, const FrameSink& sink) {
    // Cut as we go: the buffer never holds more than a piece.
    constexpr std::size_t kPiece = 64 * 1024;
    while (!bytes.empty()) {
        const auto piece = bytes.first(std::min(kPiece, bytes.size()));
        receiver_.append(piece);
        while (auto message = receiver_.next()) {
            // Another radio port is another radio: a call heard there is not ours to answer here.
            if (message->header.port != radioPort) continue;
            const ByteView ax25 = AgwRawFramePayload(*message);
            if (ax25.empty()) continue;
            // Interop: an engine may show its raw-monitoring clients the
            // frames it transmits for them; ours coming back are not the far
            // station's.
            if (sent_.takeEcho(ax25, now)) continue;
            sink(ax25);
        }
        bytes = bytes.subspan(piece.size());
    }
}

}  // namespace harbor
