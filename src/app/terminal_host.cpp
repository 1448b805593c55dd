/*
 * Carries socket, serial and timer events into the station. Handlers wrap their work in deliver(),
 * so it may run later than the signal that caused it; they therefore capture the port number and
 * fetch the state when they run. The hook set on the gate rearms both timers from the station's
 * own deadlines, so neither timer repeats by itself.
 */
#include "app/terminal_host.h"

#include <QTcpSocket>
#include <algorithm>
#include <cmath>

#include "app/qt_text.h"
#include "app/qt_port_devices.h"
#include "station/transport/link_timer.h"
#include "station/transport/serial_link.h"
#include "station/transport/tnc_setup.h"
#include "station/station.h"
#include "station/transport/tcp_link.h"

namespace harbor {

TerminalHost::TerminalHost(Station& st, QtPortDevices& devices, std::function<void()> afterInput)
    : st_(st), devices_(devices) {
    // The caller's hook goes first, so that a deadline it moves is already counted when the timers
    // are armed.
    gate_.afterEach = [this, after = std::move(afterInput)] {
        if (after) after();
        armSetupTimer();
        armLinkTimer();
    };
    for (int port = 1; port <= kMaxPorts; ++port) {
        attachSocket(port);
        attachSerial(port);
    }
    // Single shot, because the next due time is asked anew after each input. Precise, because Qt's
    // default timers may be off by 5 percent.
    setupTimer_.setSingleShot(true);
    setupTimer_.setTimerType(Qt::PreciseTimer);
    connect(&setupTimer_, &QTimer::timeout, this, [this] { deliver([this] { TncSetupStep(st_); }); });
    timer1_.setSingleShot(true);
    timer1_.setTimerType(Qt::PreciseTimer);
    connect(&timer1_, &QTimer::timeout, this, [this] {
        // Ticks that pile up behind a handler are one tick: the link reads the clock.
        if (tickWaiting_) return;
        tickWaiting_ = true;
        deliver([this] {
            // Cleared before the tick runs, so a timeout that comes during it can queue the next
            // one.
            tickWaiting_ = false;
            LinkTimerTick(st_);
        });
    });
}

void TerminalHost::attachSocket(int port) {
    QTcpSocket& socket = devices_.tcp(port).socket();
    socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    connect(&socket, &QTcpSocket::connected, this, [this, port] { deliver([this, port] { WskissConnect(st_, port); }); });
    connect(&socket, &QTcpSocket::readyRead, this, [this, port] {
        // Read when handled: a read held back behind a handler takes everything that came meanwhile.
        deliver([this, port] {
            // Two signals may wait at once: the first delivery then takes the bytes of both and
            // the second finds none. The array stays alive for the whole call, since the view only
            // points into it.
            QByteArray data = devices_.tcp(port).socket().readAll();
            if (data.isEmpty()) return;
            WskissDataArrival(st_,
                              ByteView(reinterpret_cast<const std::uint8_t*>(data.constData()),
                                       static_cast<std::size_t>(data.size())),
                              port);
        });
    });
    connect(&socket, &QTcpSocket::disconnected, this,
            [this, port] { deliver([this, port] { WskissClose(st_, port); }); });
    connect(&socket, &QTcpSocket::errorOccurred, this, [this, port](QAbstractSocket::SocketError) {
        deliver([this, port] {
            // Only an attempt that never came up is reported; a link that was
            // up ends through the disconnected signal.
            QTcpSocket& s = devices_.tcp(port).socket();
            if (s.state() != QAbstractSocket::ConnectedState) WskissError(st_, FromQt(s.errorString()), port);
        });
    });
}

void TerminalHost::attachSerial(int port) {
    QtSerialPort& serial = devices_.serial(port);
    serial.onReceive = [this, port] { deliver([this, port] { SerialReceiveEvent(st_, port); }); };
    serial.onLost = [this, port](const std::string& reason) {
        // The reason is copied, as the reference may be gone by the time this runs.
        deliver([this, port, reason] { SerialPortLost(st_, reason, port); });
    };
}

void TerminalHost::armSetupTimer() {
    const auto due = TncSetupDue(st_);
    if (!due) {
        setupTimer_.stop();
        return;
    }
    // Rounded up so as not to fire early: 0.25 s gives 250 ms, 0.0004 s gives 1, and an overdue
    // -0.1 s is raised to 1. Starting a running timer restarts it with the new time.
    setupTimer_.start(std::max(1, static_cast<int>(std::ceil(*due * 1000.0f))));
}

void TerminalHost::armLinkTimer() {
    // The gate's hook calls this after input even while the timers are off; the flag keeps it from
    // starting them.
    if (!timersOn_) return;
    // Seconds from now; a deadline further off than a day is cut to 86,400,000 ms, and the link is
    // asked again after that tick.
    const auto due = LinkTimerDeadline(st_);
    if (!due) {
        timer1_.stop();
        return;
    }
    // At least a millisecond: a deadline that stays due cannot spin the loop.
    timer1_.start(std::clamp(static_cast<int>(std::ceil(*due * 1000.0f)), 1, 24 * 3600 * 1000));
}

void TerminalHost::startTimers() {
    // Set first, or armLinkTimer would return without arming.
    timersOn_ = true;
    armLinkTimer();
}

void TerminalHost::stopTimers() {
    // Keeps later input from arming the link timer again. The set-up timer does not heed this flag
    // and runs on.
    timersOn_ = false;
    timer1_.stop();
}

}  // namespace harbor
