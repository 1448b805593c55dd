// Appending to the real monitor widget (run with QT_QPA_PLATFORM=offscreen):
// the cost of a line when the box is empty and after 100,000 lines.
#include <QApplication>
#include <benchmark/benchmark.h>

#include "app/qt_widgets.h"

namespace {

using namespace harbor;

std::string Line(std::int64_t n) {
    return "N0CALL-7 > APRS [UI] !4903.50N/07201.75W-Test line number " + std::to_string(n);
}

void Append(benchmark::State& state, std::int64_t prefill) {
    MonitorView view;
    view.resize(800, 300);
    view.show();
    QtMonitorBox box(view);
    for (std::int64_t i = 0; i < prefill; ++i) {
        box.appendLine(Line(i));
        if (i % 500 == 0) QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
    std::int64_t n = prefill;
    for (auto _ : state) {
        box.appendLine(Line(n++));
        if (n % 100 == 0) QCoreApplication::processEvents();
        if (prefill == 0 && n % 1000 == 0) {
            // "Start" means a nearly empty box: keep it that way.
            state.PauseTiming();
            box.clear();
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_MonitorAppendAtStart(benchmark::State& state) { Append(state, 0); }
void BM_MonitorAppendAfter100k(benchmark::State& state) { Append(state, 100000); }
BENCHMARK(BM_MonitorAppendAtStart)->Iterations(20000);
BENCHMARK(BM_MonitorAppendAfter100k)->Iterations(20000);

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
