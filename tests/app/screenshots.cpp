// Shows every window of the program on a real X server and keeps a picture
// of each: start screen, main window (with text and heard frames), file
// set-up screen, serial set-up screen, TNC settings dialog, transfer progress window (one row and two),
// and the whole screen during transfers with the main window filling it.
// Usage: harbor_screenshots OUT_FOLDER. Fails when a window draws nothing.
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <vector>
#include <cstdlib>

#include "app/gui_terminal.h"
#include "app/qt_progress_window.h"
#include "station/console/console_output.h"
#include "station/station.h"

namespace {

int failures = 0;

QWidget* TopLevelWith(const char* child) {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* w = top->findChild<QWidget*>(child); top->isVisible() && w && w->window() == top) return top;
    return nullptr;
}

// A maximized window is pictured at a 1280 x 1000 screen's size; a small one
// (the progress window) at its own.
void Keep(QWidget* window, const QString& folder, const char* name, bool maximized = true) {
    if (!window) {
        std::fprintf(stderr, "FAIL: %s: the window is not shown\n", name);
        ++failures;
        return;
    }
    if (maximized) window->resize(1280, 1000);
    window->move(0, 0);
    window->raise();
    QTest::qWait(300);  // mapped and painted by the X server
    QImage shot = window->screen()->grabWindow(window->winId()).toImage();
    if (shot.isNull()) shot = window->grab().toImage();
    QSet<QRgb> colours;
    for (int y = 0; y < shot.height(); y += 4)
        for (int x = 0; x < shot.width(); x += 4) colours.insert(shot.pixel(x, y));
    const QString path = folder + "/" + name + ".png";
    if (!shot.save(path) || colours.size() < 8) {
        std::fprintf(stderr, "FAIL: %s: %d colours, saved %s\n", name, int(colours.size()), qPrintable(path));
        ++failures;
        return;
    }
    std::printf("%s (%dx%d, %d colours)\n", qPrintable(path), shot.width(), shot.height(), int(colours.size()));
}

// The whole screen, and which of the main window's controls another window
// (but `under`, which is beneath it) covers; covering one of `clear` fails.
void KeepScreen(QWidget& main, const QWidget* under, const QString& folder, const char* name,
                const std::vector<QWidget*>& clear) {
    QTest::qWait(300);
    const QImage shot = main.screen()->grabWindow(0).toImage();
    const QString path = folder + "/" + name + ".png";
    if (!shot.save(path)) {
        std::fprintf(stderr, "FAIL: %s: not saved\n", name);
        ++failures;
        return;
    }
    std::printf("%s (%dx%d)\n", qPrintable(path), shot.width(), shot.height());
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top == &main || top == under || !top->isVisible()) continue;
        for (QWidget* w : main.findChildren<QWidget*>()) {
            if (w->window() != &main || !w->isVisible() || w->inherits("QScrollBar") || w->parentWidget()->inherits("QAbstractScrollArea")) continue;
            const bool control = w->inherits("QAbstractButton") || w->inherits("QLineEdit") ||
                                 w->inherits("QComboBox") || w->inherits("QAbstractScrollArea");
            if (!control) continue;
            const QRect area(w->mapToGlobal(QPoint(0, 0)), w->size());
            const QRect both = area.intersected(top->frameGeometry());
            if (both.isEmpty()) continue;
            QString what = w->property("text").toString();
            if (what.isEmpty()) what = QString::fromLatin1(w->metaObject()->className()) + " " + w->objectName();
            std::printf("  %s covers %s: %d%%\n", qPrintable(top->windowTitle()), qPrintable(what.trimmed()),
                        int(100LL * both.width() * both.height() / (area.width() * area.height())));
            if (std::find(clear.begin(), clear.end(), w) != clear.end()) {
                std::fprintf(stderr, "FAIL: %s: %s covers %s\n", name, qPrintable(top->windowTitle()), qPrintable(what));
                ++failures;
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: harbor_screenshots OUT_FOLDER\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    const QString home = QDir::temp().filePath(QStringLiteral("harbor-screenshots-%1").arg(QCoreApplication::applicationPid()));
    QDir().mkpath(home);

    harbor::Options options;
    options.home = QFile::encodeName(home).toStdString();
    harbor::GuiTerminal gui(options);
    gui.show();
    Keep(&gui.startScreen(), out, "start_screen");

    gui.startScreen().findChild<QPushButton*>("CmdEnter")->click();
    auto& st = gui.station();
    gui.window().TxtCallsign->setText(QStringLiteral("N0CALL"));
    harbor::PrintConverse(st, "*** Connected to W1AW\r\n");
    harbor::PrintReceived(st, "Welcome to W1AW. Type H for help.\r\n");
    harbor::PrintMonitor(st, "W1AW > N0CALL [SABM]");
    harbor::PrintMonitor(st, "W1AW > ID [UI] W1AW/B Newington CT");
    Keep(&gui.window(), out, "main_window");

    gui.window().CmdReturntoDirectory->click();
    QTest::qWait(300);  // the folder lists read their folders
    Keep(gui.fileSetup(), out, "file_setup_screen");
    if (gui.fileSetup()) gui.fileSetup()->close();
    QTest::qWait(100);
    gui.startScreen().findChild<QPushButton*>("CmdEnter")->click();

    gui.window().Cmdserialport->click();
    QWidget* serial = TopLevelWith("CboPort");
    Keep(serial, out, "serial_setup_screen");
    if (serial) serial->findChild<QPushButton*>("CmdCancel")->click();

    gui.showTncSettings();
    QTest::qWait(100);
    Keep(gui.tncSettings(), out, "tnc_settings_dialog");
    if (gui.tncSettings()) gui.tncSettings()->close();

    harbor::QtProgressWindow progress;
    progress.show(3, {"Receiving - Channel 3", "LOGBOOK.TXT", "Transferring...", "1000 of 5000 bytes",
                   "Rate: 250 bytes/sec", "Time remaining: 00:16", "Cancel", 5000, 1000});
    Keep(TopLevelWith("ProgressBar1"), out, "progress_window", false);
    progress.show(1, {"Receiving", "ARCHIVE.ZIP", "Transferring...", "60000 of 2000000 bytes", "Rate: 600 bytes/sec",
                      "Time remaining: 53:53", "Cancel", 2000000, 60000});
    Keep(TopLevelWith("ProgressBar1"), out, "progress_window_two_rows", false);

    // The operator's evening: the main window filling the screen (1024 x 768
    // in the test), one transfer and then two; the whole screen pictured, and
    // the main window's controls the progress window covers said.
    progress.hideRow(1);
    progress.hideRow(3);
    gui.window().setGeometry(gui.window().screen()->availableGeometry());
    QTest::qWait(300);
    // What the operator reaches for during a transfer stays clear.
    auto& w = gui.window();
    std::vector<QWidget*> clear{w.CmdConnectTCP, w.cmdConnectSerial, w.CmdSendYapp, w.Command2, w.cmdLocalMailbox,
                                w.cmdDisconnect, w.Cmdrestart, w.Command1, w.cmdMonitor, w.TxtCallsign, w.TxtStatus,
                                w.cmdBeaconToggle};
    for (QPushButton* b : w.cmdChannel) clear.push_back(b);
    st.io.progress.show(2, {"Receiving - Channel 2", "LOGBOOK.TXT", "Transferring...", "1000 of 5000 bytes",
                            "Rate: 250 bytes/sec", "Time remaining: 00:16", "Cancel", 5000, 1000});
    KeepScreen(w, &gui.startScreen(), out, "transfer_one_row", clear);
    st.io.progress.show(3, {"Sending - Channel 3", "ARCHIVE.ZIP", "Transferring...", "60000 of 2000000 bytes",
                            "Rate: 600 bytes/sec", "Time remaining: 53:53", "Cancel", 2000000, 60000});
    KeepScreen(w, &gui.startScreen(), out, "transfer_two_rows", clear);

    QDir(home).removeRecursively();
    return failures == 0 ? 0 : 1;
}
