// The windowed front end.
#pragma once

#include <QFileDialog>
#include <QPointer>
#include <QTimer>
#include <memory>

#include "app/alerts_window.h"
#include "app/file_setup_screen.h"
#include "app/heard_window.h"
#include "app/main_window.h"
#include "app/monitor_log.h"
#include "app/options.h"
#include "app/qt_progress_window.h"
#include "app/qt_programs.h"
#include "app/start_screen.h"
#include "app/x11_window_raiser.h"
#include "app/qt_port_devices.h"
#include "app/qt_widgets.h"
#include "app/terminal_host.h"
#include "app/tnc_settings_dialog.h"
#include "platform/memory_platform.h"
#include "platform/native_file_system.h"
#include "station/station.h"

namespace harbor {

class GuiTerminal {
public:
    explicit GuiTerminal(const Options& options);
    // Opens at the start screen; its ENTER shows the main window.
    void show();
    ~GuiTerminal();
    StartScreen& startScreen() { return start_; }
    // The file set-up screen while it is shown, else null.
    FileSetupScreen* fileSetup() { return fileSetup_; }
    MainWindow& window() { return window_; }
    // The stations heard, shown from the monitor's menu; null until first shown.
    HeardWindow* heardWindow() { return heard_; }
    void showHeardWindow();
    Controls& controls() { return controls_; }
    Station& station() { return station_; }
    // "TNC Settings": the dialog, filled from the station; OK applies it there.
    void showTncSettings();
    TncSettingsDialog* tncSettings() { return tncSettings_; }
    WindowAlerts& alerts() { return *alerts_; }
    // "Save As…" on the panes' menu: a file dialog, the pane written when a name is chosen.
    void chooseSavePath();
    QFileDialog* saveDialog() { return saveDialog_; }

private:
    void wireButtons();
    // A button, key or menu entry: the operator action, through the gate.
    void runAction(std::string line);
    void showClock();
    // Each port's state in the TNC dialog.
    void showPortStates();
    void unload();
    bool mayClose();
    // The operator said Yes to closing with links up.
    void releaseAndClose();
    void enter();
    // Ends the program: links released first (at most 3 s), then unload.
    void exitProgram(std::function<void()> then);
    void restart();
    void openFileSetup();

    StartScreen start_;
    MainWindow window_;
    std::unique_ptr<MonitorLog> log_;
    QtControls controls_;
    QtConverseBox converse_;
    QtMonitorBox monitorBox_;
    TeeMonitorBox monitor_;
    SystemClock clock_;
    QtPortDevices devices_;
    QtMessageBoxes messages_;
    QtProgressWindow progress_;
    QtFileChooser chooser_;
    QtPrograms programs_;
    X11WindowRaiser raiser_{X11DisplayForQt()};
    std::string home_;
    // Runs once the links are released and the window unloaded.
    std::function<void()> afterClose_;
    QtSettingsStore store_;
    NativeFileSystem files_;
    Platform platform_;
    Station station_;
    TerminalHost host_;
    QTimer clockTimer_;
    // The file set-up screen while it is shown; a window of its own.
    FileSetupScreen* fileSetup_ = nullptr;
    // "Save As…" on a pane while its dialog is open.
    QPointer<QFileDialog> saveDialog_;
    QPointer<TncSettingsDialog> tncSettings_;
    // What the dialog showed when it opened: fields left so keep later changes made elsewhere.
    TncSettingsForm tncShown_;
    HeardWindow* heard_ = nullptr;
    std::unique_ptr<WindowAlerts> alerts_;
    bool unloaded_ = false;
    // "Disconnect and exit?" is open.
    bool asking_ = false;
    bool releasing_ = false;
    bool released_ = false;
};

}  // namespace harbor
