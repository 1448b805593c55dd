// A keystroke and a received line on a pane that holds 10,000 lines in
// alternating colours (a busy QSO): the pane's copy of the text must not
// walk everything it holds for either.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/memory_converse_box.h"

namespace {

using namespace harbor;

void Fill(MemoryConverseBox& box, int lines) {
    for (int i = 0; i < lines; ++i) {
        box.setSelColor(i % 2 ? 0x0000FF : 0x008000);
        box.insertText("N0CALL-" + std::to_string(i % 16) + ": a line of ordinary QSO text, number " +
                       std::to_string(i) + "\r\n");
    }
    box.setSelColor(0);
    box.markInputStart();
}

void BM_Keystroke(benchmark::State& state) {
    MemoryConverseBox box;
    Fill(box, static_cast<int>(state.range(0)));
    std::string typed;
    for (auto _ : state) {
        typed.push_back('a');
        if (typed.size() > 70) typed.clear();
        box.replaceInput(typed);
    }
}
BENCHMARK(BM_Keystroke)->Arg(100)->Arg(10000);

void BM_LineAboveTypedText(benchmark::State& state) {
    MemoryConverseBox box;
    Fill(box, static_cast<int>(state.range(0)));
    box.replaceInput("half a typed line");
    // Each arriving line stays, as on the air: the pane grows as it runs.
    for (auto _ : state) box.insertAboveInput("N0CALL-3: an arriving line\r\n", {0x800000, 12.0f, false});
}
BENCHMARK(BM_LineAboveTypedText)->Arg(100)->Arg(10000);

}  // namespace

BENCHMARK_MAIN();
