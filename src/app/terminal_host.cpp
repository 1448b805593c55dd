#include "app/terminal_host.h"

#include <QTcpSocket>

#include "app/latin1.h"
#include "app/qt_tcp_client.h"
#include "station/link_timer.h"
#include "station/station.h"
#include "station/tcp_link.h"

namespace harbor {

TerminalHost::TerminalHost(Station& st, QtTcpClient& tcp, std::function<void()> afterInput)
    : st_(st), tcp_(tcp) {
    gate_.afterEach = std::move(afterInput);
    QTcpSocket& socket = tcp_.socket();
    socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    connect(&socket, &QTcpSocket::connected, this, [this] { deliver([this] { WskissConnect(st_); }); });
    connect(&socket, &QTcpSocket::readyRead, this, [this] {
        // Read when handled: a read held back behind a box takes everything that came meanwhile.
        deliver([this] {
            QByteArray data = tcp_.socket().readAll();
            if (data.isEmpty()) return;
            WskissDataArrival(st_, ByteView(reinterpret_cast<const std::uint8_t*>(data.constData()),
                                            static_cast<std::size_t>(data.size())));
        });
    });
    connect(&socket, &QTcpSocket::disconnected, this, [this] { deliver([this] { WskissClose(st_); }); });
    connect(&socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
        deliver([this] {
            // Only an attempt that never came up is reported; a link that was
            // up ends through the disconnected signal.
            if (tcp_.socket().state() != QAbstractSocket::ConnectedState)
                WskissError(st_, ToLatin1(tcp_.socket().errorString()));
        });
    });
    timer1_.setInterval(kLinkTimerMs);
    timer1_.setTimerType(Qt::PreciseTimer);
    connect(&timer1_, &QTimer::timeout, this, [this] {
        // Ticks that pile up behind a box are one tick: the link reads the clock.
        if (tickWaiting_) return;
        tickWaiting_ = true;
        deliver([this] {
            tickWaiting_ = false;
            LinkTimerTick(st_);
        });
    });
}

void TerminalHost::startTimers() { timer1_.start(); }

void TerminalHost::stopTimers() { timer1_.stop(); }

}  // namespace harbor
