// A station's text read as characters: what decoding costs per frame of 256
// bytes, for the kinds of text the air carries.
#include <benchmark/benchmark.h>

#include <string>

#include "core/station_text.h"

namespace {

using namespace harbor;

// Repeats the unit only while it fits whole, so a multi-byte character is never cut: the 34-byte
// ASCII unit goes in seven times, for 238 bytes. The unit must not be empty, or the loop would not
// end.
std::string Frame(std::string_view unit) {
    std::string f;
    while (f.size() + unit.size() <= 256) f += unit;
    return f;
}

const std::string kAscii = Frame("CQ CQ de N0CALL, 73 and good luck\r");
// The literal is split before the "e", which would otherwise be read as another digit of \xDF.
const std::string kLatin1 = Frame("Gr\xFC\xDF" "e, caf\xE9 \xE0 bient\xF4t\r");
const std::string kUtf8 = Frame("Gr\xC3\xBC\xC3\x9F" "e, caf\xC3\xA9, 73 \xE2\x98\xBA\r");

void BM_DecodeFrame(benchmark::State& state, const std::string* frame, CodePage fallback) {
    StationTextJoiner joiner;
    float now = 0.0f;
    for (auto _ : state) {
        // One joiner serves the whole run, with frames a millisecond apart on its clock.
        benchmark::DoNotOptimize(joiner.feed(*frame, fallback, now));
        now += 0.001f;
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(frame->size()));
}
BENCHMARK_CAPTURE(BM_DecodeFrame, ascii, &kAscii, CodePage::Latin1);
BENCHMARK_CAPTURE(BM_DecodeFrame, latin1, &kLatin1, CodePage::Latin1);
BENCHMARK_CAPTURE(BM_DecodeFrame, cp437, &kLatin1, CodePage::Cp437);
BENCHMARK_CAPTURE(BM_DecodeFrame, utf8, &kUtf8, CodePage::Latin1);

}  // namespace

BENCHMARK_MAIN();
