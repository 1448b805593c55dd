// What an alert does in the window: the window asks for attention (the
// urgency hint), a short sound plays, and a desktop notification goes to
// org.freedesktop.Notifications on the session bus. None of it waits: with
// no notification daemon, no bus or no audio, nothing happens.
#pragma once

#include <QDBusConnection>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "station/tools/alerts.h"

namespace harbor {

class DesktopAlerts {
public:
    // Without a bus named, the session bus, asked for at the first notification.
    explicit DesktopAlerts(QWidget* window, std::optional<QDBusConnection> bus = std::nullopt);
    ~DesktopAlerts();
    void raise(const Alert& a);
    // Whether this build plays sounds (Qt Multimedia was found).
    static bool canPlaySound();
    // How the window asks for attention; QApplication::alert unless a test
    // watches it (the hint cannot be seen offscreen).
    std::function<void(QWidget&)> askAttention;

private:
    void notify(const Alert& a);
    void play();

    QPointer<QWidget> window_;
    std::optional<QDBusConnection> bus_;
    // Made at the first sound: the audio stack stays closed while the switch is off.
    std::unique_ptr<QObject> sound_;
};

}  // namespace harbor
