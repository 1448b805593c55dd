/*
 * Sends the station's alerts to the desktop and adds the menu action that opens the switches.
 * Changed switches travel from the dialog through the host to SetAlertSettings.
 */
#include "app/alerts_window.h"

#include <QAction>

#include "app/terminal_host.h"
#include "platform/message_boxes.h"
#include "station/station.h"

namespace harbor {

WindowAlerts::WindowAlerts(QWidget& window, QWidget& menuOwner, Station& st, TerminalHost& host, MessageBoxes& boxes)
    : window_(window), st_(st), host_(host), boxes_(boxes), desktop_(&window) {
    st_.alerts.onAlert = [this](const Alert& a) { desktop_.raise(a); };
    auto* open = new QAction(QStringLiteral("Alerts…"), &menuOwner);
    QObject::connect(open, &QAction::triggered, &window_, [this] { showDialog(); });
    menuOwner.addAction(open);
}

// The handler captures this, so it must go before desktop_ does; the station has to outlive this
// object.
WindowAlerts::~WindowAlerts() { st_.alerts.onAlert = nullptr; }

void WindowAlerts::showDialog() {
    // Built on first use; the QPointer turns null if Qt deletes the dialog.
    if (!dialog_) {
        dialog_ = new AlertsDialog(&window_);
        dialog_->onApply = [this](const AlertSettings& s) {
            host_.deliver([this, s] {
                if (!SetAlertSettings(st_, s))
                    boxes_.show("The alert switches could not be kept for the next start.", kAppTitle,
                                BoxIcon::Warning);
            });
        };
    }
    // Filled afresh each time it opens.
    if (!dialog_->isVisible()) dialog_->setSettings(st_.alerts.settings);
    // An already open dialog comes forward with its unapplied ticks kept.
    dialog_->show();
    dialog_->raise();
    dialog_->activateWindow();
}

}  // namespace harbor
