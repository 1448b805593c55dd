// Arbitrary bytes from the modem through the KISS layer into the frame
// dispatcher, on an idle station and on one with a connection up, and with
// channels 2..5 connected too; and the same bytes as one frame taken apart,
// shown in detail and answered.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "ax25/link_frames.h"
#include "ax25/monitor_detail.h"

#include "station/transport/link_timer.h"
#include "station/channel/links.h"
#include "station/transport/tcp_link.h"
#include "platform/memory_platform.h"
#include "platform/native_file_system.h"
#include "station/station.h"

namespace {

using namespace harbor;

// The UA of FAR-n to N0CALL.
Bytes UaFrom(int n) {
    Bytes f = {0x9C, 0x60, 0x86, 0x82, 0x98, 0x98, 0x60, 0x8C, 0x82, 0xA4, 0x40, 0x40, 0x40, 0xE1, 0x73};
    f[13] = static_cast<std::uint8_t>(0xE1 | (n << 1));
    return f;
}

Bytes Kissed(const Bytes& ax25) {
    Bytes kiss = {0xC0, 0x00};
    kiss.insert(kiss.end(), ax25.begin(), ax25.end());
    kiss.push_back(0xC0);
    return kiss;
}

Bytes Sabm() {
    // N0CALL <- PEER, SABM with P.
    Bytes f = {0x9C, 0x60, 0x86, 0x82, 0x98, 0x98, 0xE0, 0xA0, 0x8A, 0x8A, 0xA4, 0x40, 0x40, 0x61, 0x3F};
    return f;
}

// What is read off a frame once must agree with what its answer carries.
void CheckDecoded(ByteView frame) {
    const auto f = DecodeFrame(frame, 3);
    if (!f) return;
    if (f->port != 3 || f->k >= frame.size() || f->path.size() != (f->k - 14) / 7) std::abort();
    if (DetailLines(*f, false, 0.0f).empty()) std::abort();
    const Bytes ua = UaReplyTo(*f);
    const auto back = DecodeFrame(ua);
    if (!back || back->path.size() != f->path.size() || back->source != f->destination ||
        back->destination != f->source)
        std::abort();
    for (const auto& hop : back->path)
        if (hop.repeated) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    CheckDecoded(ByteView(data + 1, size - 1));
    NativeFileSystem fs;
    MemoryPlatform mp(fs);
    Station st(mp.platform, "/nonexistent");
    st.StationCallsign = "N0CALL";
    st.ports[1].active = PortKind::Tcp;
    st.ports[1].tcp.TcpLinkOpen = true;
    mp.tcp.setState(TcpState::Connected);
    if (data[0] & 1) WskissDataArrival(st, Kissed(Sabm()));
    if (data[0] & 2) {
        for (int n = 2; n <= 5; ++n) {
            ConnectChannel(st, n, "FAR-" + std::to_string(n));
            WskissDataArrival(st, Kissed(UaFrom(n)));
        }
    }
    // Feed in pieces so frames straddle reads, with timer ticks between.
    std::size_t step = 1 + (data[0] >> 2) % 64;
    for (std::size_t pos = 1; pos < size; pos += step) {
        std::size_t n = std::min(step, size - pos);
        WskissDataArrival(st, ByteView(data + pos, n));
        mp.clock.advance(0.1f);
        LinkTimerTick(st);
    }
    return 0;
}
