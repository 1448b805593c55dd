// Shows every window of the program on a real X server and keeps a picture
// of each: start screen, main window (with text and heard frames), file
// set-up screen, serial set-up screen, transfer progress window (one row and two).
// Usage: harbor_screenshots OUT_FOLDER. Fails when a window draws nothing.
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QTest>
#include <cstdio>
#include <cstdlib>

#include "app/gui_terminal.h"
#include "app/qt_progress_window.h"
#include "station/console/console_output.h"
#include "station/station.h"

namespace {

int failures = 0;

QWidget* TopLevelWith(const char* child) {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->findChild<QWidget*>(child)) return top;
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

    harbor::QtProgressWindow progress;
    progress.show(3, {"Receiving - Channel 3", "LOGBOOK.TXT", "Transferring...", "1000 of 5000 bytes",
                   "Rate: 250 bytes/sec", "Time remaining: 00:16", "Cancel", 5000, 1000});
    Keep(TopLevelWith("ProgressBar1"), out, "progress_window", false);
    progress.show(1, {"Receiving", "ARCHIVE.ZIP", "Transferring...", "60000 of 2000000 bytes", "Rate: 600 bytes/sec",
                      "Time remaining: 53:53", "Cancel", 2000000, 60000});
    Keep(TopLevelWith("ProgressBar1"), out, "progress_window_two_rows", false);

    QDir(home).removeRecursively();
    return failures == 0 ? 0 : 1;
}
