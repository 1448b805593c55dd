// Arbitrary bytes from the modem through the KISS layer into the frame
// dispatcher, on an idle station and on one with a connection up.
#include <cstddef>
#include <cstdint>

#include "station/link_timer.h"
#include "station/tcp_link.h"
#include "platform/memory_platform.h"
#include "platform/native_file_system.h"
#include "station/station.h"

namespace {

using namespace harbor;

Bytes Sabm() {
    // N0CALL <- PEER, SABM with P.
    Bytes f = {0x9C, 0x60, 0x86, 0x82, 0x98, 0x98, 0xE0, 0xA0, 0x8A, 0x8A, 0xA4, 0x40, 0x40, 0x61, 0x3F};
    return f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    NativeFileSystem fs;
    MemoryPlatform mp(fs);
    Station st(mp.platform, "/nonexistent");
    st.StationCallsign = "N0CALL";
    st.ActiveTransport = PortKind::Tcp;
    st.tcp.TcpLinkOpen = true;
    mp.tcp.setState(TcpState::Connected);
    if (data[0] & 1) {
        Bytes sabm = Sabm();
        Bytes kiss = {0xC0, 0x00};
        kiss.insert(kiss.end(), sabm.begin(), sabm.end());
        kiss.push_back(0xC0);
        WskissDataArrival(st, kiss);
    }
    // Feed in pieces so frames straddle reads, with timer ticks between.
    std::size_t step = 1 + (data[0] >> 1) % 64;
    for (std::size_t pos = 1; pos < size; pos += step) {
        std::size_t n = std::min(step, size - pos);
        WskissDataArrival(st, ByteView(data + pos, n));
        mp.clock.advance(0.1f);
        LinkTimerTick(st);
    }
    return 0;
}
