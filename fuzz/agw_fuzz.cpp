// Arbitrary bytes from an AGW engine: through the receive buffer alone,
// checking what it gives back, and through a station whose sound-modem link
// speaks AGW, idle or with a connection up.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "agw/agw_frame.h"
#include "agw/agw_raw_link.h"
#include "agw/agw_receiver.h"
#include "platform/memory_platform.h"
#include "platform/native_file_system.h"
#include "station/station.h"
#include "station/transport/link_timer.h"
#include "station/transport/tcp_link.h"

namespace {

using namespace harbor;

// 'K' from PEER: a SABM to N0CALL behind the leading byte.
Bytes RawSabm() {
    const Bytes sabm = {0x9C, 0x60, 0x86, 0x82, 0x98, 0x98, 0xE0, 0xA0, 0x8A, 0x8A, 0xA4, 0x40, 0x40, 0x61, 0x3F};
    Bytes m(36, 0);
    m[4] = 'K';
    m[28] = static_cast<std::uint8_t>(sabm.size() + 1);
    m.push_back(0);
    m.insert(m.end(), sabm.begin(), sabm.end());
    return m;
}

void CheckReceiver(const std::uint8_t* data, std::size_t size, std::size_t step) {
    AgwReceiver r;
    for (std::size_t pos = 0; pos < size; pos += step) {
        r.append(ByteView(data + pos, std::min(step, size - pos)));
        while (auto m = r.next()) {
            if (m->data.size() != m->header.dataLength || m->data.size() > kMaxAgwDataLength) std::abort();
            if (!AgwRawFramePayload(*m).empty() && AgwRawFramePayload(*m).size() + 1 != m->data.size()) std::abort();
        }
        if (r.buffered() > kAgwBufferCap) std::abort();
    }
}

// The link core over the same reads: every frame it hands on is a raw
// frame's, never empty, never longer than a message can carry.
void CheckRawLink(const std::uint8_t* data, std::size_t size, std::size_t step) {
    AgwRawLink link;
    (void)link.open(0);
    for (std::size_t pos = 0; pos < size; pos += step)
        link.receive(ByteView(data + pos, std::min(step, size - pos)), 0, 0.0f, [](ByteView ax25) {
            if (ax25.empty() || ax25.size() >= kMaxAgwDataLength) std::abort();
        });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t step = 1 + (data[0] >> 2) % 64;
    CheckReceiver(data + 1, size - 1, step);
    CheckRawLink(data + 1, size - 1, step);

    NativeFileSystem fs;
    MemoryPlatform mp(fs);
    Station st(mp.platform, "/nonexistent");
    st.tnc.protocol = TncProtocol::Agw;
    st.StationCallsign = "N0CALL";
    st.ports[1].tcp.Protocol = TncProtocol::Agw;
    st.ports[1].tcp.TcpLinkOpen = true;
    mp.tcp.setState(TcpState::Connected);
    WskissConnect(st);
    if (data[0] & 1) WskissDataArrival(st, RawSabm());
    for (std::size_t pos = 1; pos < size; pos += step) {
        WskissDataArrival(st, ByteView(data + pos, std::min(step, size - pos)));
        mp.clock.advance(0.1f);
        LinkTimerTick(st);
    }
    return 0;
}
