// Heap held for the converse panes' text: all five panes filled with a
// station's lines (the shown one as it is shown, the hidden ones in their
// documents), switching panes now and then, behind a converse box kept to
// the console's tail. Counters: bytes the heap holds per byte of pane text
// held, at the end (live) and at most while it ran (peak). A pane holds at
// most 16 MiB, so past that the text held stops growing and so must the heap.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "counting_allocator.h"
#include "platform/memory_platform.h"
#include "platform/native_file_system.h"
#include "station/channel/panes.h"
#include "station/console/console_output.h"
#include "station/screens/terminal_window.h"
#include "station/station.h"

namespace {

using namespace harbor;

// The console keeps its own box to the newest 1..2 MiB.
constexpr std::size_t kViewLimit = 1 << 20;

void BM_FillPanesAndSwitch(benchmark::State& state) {
    const std::size_t perPane = static_cast<std::size_t>(state.range(0)) << 20;
    double live = 0, peak = 0, held = 0;
    for (auto _ : state) {
        NativeFileSystem fs;
        auto mp = std::make_unique<MemoryPlatform>(fs);
        mp->converse.onInsert = [&box = mp->converse](std::string_view) {
            if (box.size() <= 2 * kViewLimit) return;
            const std::string all = box.text();
            box.setText(all.substr(all.size() - kViewLimit));
        };
        auto st = std::make_unique<Station>(mp->platform, "/nonexistent-harbor-bench");
        TerminalLoad(*st);
        const std::size_t before = HeapLive();
        ResetHeapPeak();
        std::string line(250, 'x');
        line += "\r\n";
        std::size_t sent = 0;
        int shown = 1;
        for (std::size_t n = 0; sent < perPane * 5; ++n) {
            const int ch = static_cast<int>(n % 5) + 1;
            const std::string number = std::to_string(n);
            std::copy(number.begin(), number.end(), line.begin());
            if (ch == shown) PrintReceived(*st, line, "FAR");
            else AddReceivedTextToChannel(*st, ch, line, "FAR");
            sent += line.size();
            // A switch about every 4 MiB of text, to the next pane.
            if (n % 16384 == 16383) {
                shown = shown % 5 + 1;
                SelectPane(*st, shown);
            }
        }
        live = static_cast<double>(HeapLive() - before);
        peak = static_cast<double>(HeapPeak() - before);
        held = 0;
        for (int k = 1; k <= 5; ++k) held += static_cast<double>(st->channels.pane(k).text.size());
        held += static_cast<double>(st->converse.text().size());
    }
    state.counters["text_MiB"] = held / (1 << 20);
    state.counters["live_MiB"] = live / (1 << 20);
    state.counters["peak_MiB"] = peak / (1 << 20);
    state.counters["live_per_byte"] = live / held;
    state.counters["peak_per_byte"] = peak / held;
}
BENCHMARK(BM_FillPanesAndSwitch)->Arg(4)->Arg(16)->Arg(40)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
