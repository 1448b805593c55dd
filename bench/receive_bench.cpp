// The receive road: KISS bytes -> frames -> decoded monitor lines.
#include <benchmark/benchmark.h>

#include "kiss/kiss_codec.h"
#include "kiss/kiss_receiver.h"
#include "station/transport/tcp_link.h"
#include "platform/memory_platform.h"
#include "platform/native_file_system.h"
#include "station/station.h"

namespace {

using namespace harbor;

// A UI frame of exactly 100 bytes: 16 of header and 84 of text.
Bytes UiFrame100(int n) {
    // Fourteen address bytes, then control and PID.
    Bytes f(16, 0);
    const char* dest = "CQ    ";
    const char* src = "TEST  ";
    // AX.25 keeps bit 0 of an address byte as the end mark, so characters are shifted left by one:
    // 'C' 0x43 becomes 0x86. Both calls are padded with spaces to six.
    for (int i = 0; i < 6; ++i) {
        f[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(dest[i] << 1);
        f[static_cast<std::size_t>(7 + i)] = static_cast<std::uint8_t>(src[i] << 1);
    }
    f[6] = 0x60;
    // 0x63 is SSID 1 with the end bit set: the source is the last address.
    f[13] = 0x63;
    // Control 0x03 is UI, and PID 0xF0 means no layer 3 protocol.
    f[14] = 0x03;
    f[15] = 0xF0;
    std::string text = "Frame " + std::to_string(n) + " ";
    // Padding to 84 keeps the frame at 100 bytes however many digits n has.
    text.resize(84, 'x');
    f.insert(f.end(), text.begin(), text.end());
    return f;
}

// The same frame heard through two digipeaters, the first of which has
// repeated it: the heard list and the detail lines both read the path.
Bytes UiFrameViaTwo(int n) {
    Bytes f = UiFrame100(n);
    Bytes digis(14, 0);
    const char* calls[] = {"RELAY ", "WIDE2 "};
    for (int d = 0; d < 2; ++d)
        for (int i = 0; i < 6; ++i)
            digis[static_cast<std::size_t>(d * 7 + i)] = static_cast<std::uint8_t>(calls[d][i] << 1);
    // The 0x80 in 0xE0 marks RELAY as having repeated the frame. 0x65 is SSID 2 with that bit
    // clear and the end bit set, so WIDE2 is still to come and closes the path.
    digis[6] = 0xE0;
    digis[13] = 0x65;
    // The source gives up its end bit, since addresses now follow it; left at 0x63, the
    // digipeaters would be read as control and data.
    f[13] = 0x62;
    f.insert(f.begin() + 14, digis.begin(), digis.end());
    return f;
}

// Joins the KISS frames into one buffer, built before the timed loops so that encoding costs them
// nothing.
Bytes Stream(int frames, Bytes (*make)(int) = UiFrame100) {
    Bytes out;
    for (int i = 0; i < frames; ++i) {
        Bytes k = KissEncodeFrame(make(i));
        out.insert(out.end(), k.begin(), k.end());
    }
    return out;
}

constexpr int kFramesPerRead = 64;

void BM_ReceiveRoad(benchmark::State& state) {
    NativeFileSystem fs;
    MemoryPlatform mp(fs);
    Station st(mp.platform, "/nonexistent");
    // The cap keeps a long run from gathering ever more monitor lines.
    mp.monitor.setMaxLines(1000);
    Bytes stream = Stream(kFramesPerRead);
    std::size_t chunk = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) {
        // The stream is about 6.6 kB, so 1460 cuts it into five reads with frames straddling them,
        // while 65536 takes it in one. The last read is cut to what is left.
        for (std::size_t pos = 0; pos < stream.size(); pos += chunk)
            WskissDataArrival(st, ByteView(stream).subspan(pos, std::min(chunk, stream.size() - pos)));
    }
    benchmark::DoNotOptimize(mp.monitor.lines().back());
    state.SetItemsProcessed(state.iterations() * kFramesPerRead);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(stream.size()));
}
BENCHMARK(BM_ReceiveRoad)->Arg(1460)->Arg(65536)->ArgName("read_bytes");

// An operator watching the protocol on a digipeated channel.
void BM_ReceiveRoadDetail(benchmark::State& state) {
    NativeFileSystem fs;
    MemoryPlatform mp(fs);
    Station st(mp.platform, "/nonexistent");
    st.MonitorDetail = true;
    mp.monitor.setMaxLines(1000);
    Bytes stream = Stream(kFramesPerRead, UiFrameViaTwo);
    // Here the whole stream is one read, so frames don't straddle reads.
    for (auto _ : state) WskissDataArrival(st, stream);
    benchmark::DoNotOptimize(mp.monitor.lines().back());
    state.SetItemsProcessed(state.iterations() * kFramesPerRead);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(stream.size()));
}
BENCHMARK(BM_ReceiveRoadDetail);

void BM_Deframe(benchmark::State& state) {
    KissState kiss;
    KissResetBuffer(kiss);
    Bytes stream = Stream(kFramesPerRead);
    // Sums the bytes of the frames, not their number; its use after the loop keeps the work from
    // being optimised away.
    std::size_t frames = 0;
    for (auto _ : state) {
        KissAppendBytes(kiss, stream);
        KissExtractFrames(kiss, [&](ByteView f) { frames += f.size(); });
    }
    benchmark::DoNotOptimize(frames);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(stream.size()));
}
BENCHMARK(BM_Deframe);

}  // namespace

BENCHMARK_MAIN();
