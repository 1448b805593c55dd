// The window's alerts: the station's alerts go to the desktop, and the
// panes' menu opens the switches.
#pragma once

#include <QPointer>
#include <QWidget>

#include "app/alerts_desktop.h"
#include "app/alerts_dialog.h"

namespace harbor {

struct Station;
class TerminalHost;
class MessageBoxes;

class WindowAlerts {
public:
    WindowAlerts(QWidget& window, QWidget& menuOwner, Station& st, TerminalHost& host, MessageBoxes& boxes);
    ~WindowAlerts();
    void showDialog();
    AlertsDialog* dialog() { return dialog_; }
    DesktopAlerts& desktop() { return desktop_; }

private:
    QWidget& window_;
    Station& st_;
    TerminalHost& host_;
    MessageBoxes& boxes_;
    DesktopAlerts desktop_;
    QPointer<AlertsDialog> dialog_;
};

}  // namespace harbor
