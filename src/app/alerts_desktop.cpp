#include "app/alerts_desktop.h"

#include <QApplication>
#include <QDBusMessage>
#include <QVariantMap>

#include "app/qt_text.h"

#ifdef HARBOR_ALERT_SOUND
#include <QSoundEffect>

// Outside any namespace: the resource's registration is a global function.
static void RegisterAlertSound() { Q_INIT_RESOURCE(alert_sounds); }
#endif

namespace harbor {

DesktopAlerts::DesktopAlerts(QWidget* window, std::optional<QDBusConnection> bus)
    : askAttention([](QWidget& w) { QApplication::alert(&w, 0); }), window_(window), bus_(std::move(bus)) {}

DesktopAlerts::~DesktopAlerts() = default;

bool DesktopAlerts::canPlaySound() {
#ifdef HARBOR_ALERT_SOUND
    return true;
#else
    return false;
#endif
}

void DesktopAlerts::raise(const Alert& a) {
    // Only while the operator looks elsewhere: Qt clears the hint when the
    // window is active again.
    if (a.wants(AlertKind::Attention) && window_ && !window_->isActiveWindow() && askAttention) askAttention(*window_);
    if (a.wants(AlertKind::Sound)) play();
    if (a.wants(AlertKind::Notify)) notify(a);
}

void DesktopAlerts::notify(const Alert& a) {
    if (!bus_) bus_ = QDBusConnection::sessionBus();
    if (!bus_->isConnected()) return;
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.Notifications"),
                                                       QStringLiteral("/org/freedesktop/Notifications"),
                                                       QStringLiteral("org.freedesktop.Notifications"),
                                                       QStringLiteral("Notify"));
    QVariantMap hints;
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue(static_cast<uchar>(1)));
    hints.insert(QStringLiteral("category"), QStringLiteral("im.received"));
    // The body may be read as markup: a call is plain text.
    call << QStringLiteral("HARBOR Terminal") << 0u << QStringLiteral("harbor-terminal")
         << ToQt(std::string(AlertTriggerName(a.trigger))) << ToQt(a.text).toHtmlEscaped() << QStringList() << hints
         << -1;
    // Sent without waiting for the answer: a missing daemon's error is dropped.
    bus_->send(call);
}

void DesktopAlerts::play() {
#ifdef HARBOR_ALERT_SOUND
    if (!sound_) {
        RegisterAlertSound();
        auto effect = std::make_unique<QSoundEffect>();
        effect->setSource(QUrl(QStringLiteral("qrc:/harbor/sounds/alert.wav")));
        effect->setVolume(0.6f);
        sound_ = std::move(effect);
    }
    static_cast<QSoundEffect*>(sound_.get())->play();
#endif
}

}  // namespace harbor
