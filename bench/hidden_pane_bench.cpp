// A received I frame for channel 1 while the monitor pane, holding 10,000
// lines, is shown in the real converse widget (QT_QPA_PLATFORM=offscreen):
// the frame's text goes to the hidden pane.
#include <QApplication>
#include <benchmark/benchmark.h>

#include "app/monitor_view.h"
#include "app/qt_converse_box.h"
#include "app/qt_widgets.h"
#include "ax25/ax25_codec.h"
#include "kiss/kiss_codec.h"
#include "platform/memory_platform.h"
#include "platform/native_file_system.h"
#include "station/console/entries.h"
#include "station/channel/panes.h"
#include "station/station.h"
#include "station/transport/tcp_link.h"
#include "station/screens/terminal_window.h"

namespace {

using namespace harbor;

// Lays two seven-byte address fields end to end: dest at offset 0, src at offset 7. Bit 0x80 of
// byte 6 marks a command, and bit 0x01 of byte 13 ends the address field, so no digipeaters
// follow.
Bytes Address(const std::string& dest, const std::string& src, bool command) {
    Bytes f(14, 0);
    Ax25EncodeCall(dest, f, 0);
    Ax25EncodeCall(src, f, 7);
    f[6] = static_cast<std::uint8_t>(f[6] | (command ? 0x80 : 0));
    f[13] = static_cast<std::uint8_t>(f[13] | 0x01);
    return f;
}

Bytes Kissed(const Bytes& ax25) { return KissEncodeFrame(ax25); }

void BM_IFrameIntoHiddenPane(benchmark::State& state) {
    ConverseEdit edit;
    edit.resize(800, 400);
    edit.show();
    QtConverseBox converse(edit);
    MonitorView view;
    QtMonitorBox monitorBox(view);
    NativeFileSystem fs;
    MemoryPlatform mp(fs);
    Platform platform{converse, monitorBox, mp.controls, mp.clock, mp.devices, mp.messages, mp.store, fs, mp.progress, mp.chooser,
                      mp.programs};
    Station st(platform, "/nonexistent-harbor-bench");
    TerminalLoad(st);
    EditCallsignBox(st, "N0CALL");
    CmdConnectTCPClick(st);
    // No peer answers the in-memory socket, so its state is set by hand before the connect handler
    // runs.
    mp.tcp.setState(TcpState::Connected);
    WskissConnect(st);

    Bytes sabm = Address("N0CALL", "PEER", true);
    sabm.push_back(0x3F);
    WskissDataArrival(st, Kissed(sabm));
    for (int i = 0; i < 10000; ++i) monitorBox.appendLine("N0CALL-7 > APRS [UI] line " + std::to_string(i));
    // Pane 0 is the monitor, so channel 1 is hidden from here on. Pending events are drained next,
    // to keep the prefill's work out of the timed loop.
    SelectPane(st, 0);
    QCoreApplication::processEvents();

    int ns = 0;
    for (auto _ : state) {
        Bytes frame = Address("N0CALL", "PEER", true);
        frame.push_back(static_cast<std::uint8_t>((ns & 7) << 1));
        frame.push_back(0xF0);
        std::string text = "A line of text from the other station, number " + std::to_string(ns) + "\r";
        frame.insert(frame.end(), text.begin(), text.end());
        ++ns;
        WskissDataArrival(st, Kissed(frame));
        // Dropped each round, so the station's recorded answers don't pile up.
        mp.tcp.sent.clear();
    }
    QCoreApplication::processEvents();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_IFrameIntoHiddenPane)->Iterations(2000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // Qt needs the application object before the benchmark builds its first widget.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
