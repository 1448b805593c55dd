// A file between two whole stations in one process: YAPP over the AX.25
// link, KISS and the in-memory socket, the receiver writing to disk. No
// clock waits: every frame is delivered at once. Reports MB/s and how much
// the peak memory grew per byte of file (the file is never held whole).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <deque>
#include <filesystem>
#include <fstream>

#include "platform/memory_platform.h"
#include "platform/native_file_system.h"
#include "station/console/entries.h"
#include "station/channel/file_transfer.h"
#include "station/transport/kiss_port.h"
#include "station/channel/links.h"
#include "station/channel/panes.h"
#include "station/station.h"
#include "station/transport/tcp_link.h"
#include "station/screens/terminal_window.h"

namespace {

using namespace harbor;
namespace fs = std::filesystem;

// The window as a real one is: it shows the latest texts and keeps no history.
class LatestProgress : public ProgressWindow {
public:
    void show(int, const ProgressTexts& t) override { texts = t; }
    void hideRow(int) override {}
    ProgressTexts texts;
};

struct Side {
    explicit Side(const std::string& folder) : st(platform, folder) {}
    NativeFileSystem files;
    MemoryPlatform mp{files};
    LatestProgress progress;
    Platform platform{mp.converse, mp.monitor, mp.controls, mp.clock, mp.devices,
                      mp.messages, mp.store, files, progress, mp.chooser, mp.programs};
    Station st;
};

long PeakKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

void BM_TransferBetweenStations(benchmark::State& state) {
    const auto size = static_cast<std::size_t>(state.range(0));
    const fs::path root = fs::temp_directory_path() / ("harbor-transfer-bench-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "a");
    fs::create_directories(root / "b");
    const std::string path = (root / "file.bin").string();
    {
        std::ofstream out(path, std::ios::binary);
        std::string chunk(1 << 16, '\0');
        for (std::size_t i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<char>(i * 131 + 7);
        for (std::size_t done = 0; done < size; done += chunk.size())
            out.write(chunk.data(), static_cast<std::streamsize>(std::min(chunk.size(), size - done)));
    }
    const long before = PeakKb();
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(root / "b" / "Received");
        Side a((root / "a").string()), b((root / "b").string());
        std::deque<std::pair<Station*, Bytes>> air;
        a.mp.tcp.onSend = [&](ByteView x) { air.emplace_back(&b.st, Bytes(x.begin(), x.end())); };
        b.mp.tcp.onSend = [&](ByteView x) { air.emplace_back(&a.st, Bytes(x.begin(), x.end())); };
        for (auto [side, call] : {std::pair{&a, "N0AAA"}, std::pair{&b, "N0BBB"}}) {
            TerminalLoad(side->st);
            EditCallsignBox(side->st, call);
            CmdConnectTCPClick(side->st);
            side->mp.tcp.setState(TcpState::Connected);
            WskissConnect(side->st);
        }
        auto deliver = [&] {
            while (!air.empty()) {
                auto [to, bytes] = std::move(air.front());
                air.pop_front();
                WskissDataArrival(*to, bytes);
                a.mp.tcp.sent.clear();
                b.mp.tcp.sent.clear();
            }
        };
        ConnectChannel(a.st, 1, "N0BBB");
        deliver();
        SelectPane(a.st, 1);
        state.ResumeTiming();

        SendFileOnShownChannel(a.st, path);
        deliver();

        state.PauseTiming();
        if (a.progress.texts.status != "Transfer Complete!" ||
            fs::file_size(root / "b" / "Received" / "file.bin") != size)
            state.SkipWithError("the file did not arrive");
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
    state.counters["peak_growth_per_file_byte"] =
        static_cast<double>(PeakKb() - before) * 1024.0 / static_cast<double>(size);
    fs::remove_all(root);
}

// Two sizes: the same rate at both means the work is linear in the size.
BENCHMARK(BM_TransferBetweenStations)->Arg(1 << 20)->Arg(10 << 20)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
