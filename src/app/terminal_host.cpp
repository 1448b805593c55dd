#include "app/terminal_host.h"

#include "app/latin1.h"
#include "app/qt_tcp_client.h"
#include "station/link_timer.h"
#include "station/tcp_link.h"
#include "station/station.h"

namespace harbor {

TerminalHost::TerminalHost(Station& st, QtTcpClient& tcp, std::function<void()> afterInput)
    : st_(st), tcp_(tcp), afterInput_(std::move(afterInput)) {
    QTcpSocket& socket = tcp_.socket();
    socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    connect(&socket, &QTcpSocket::connected, this, [this] {
        WskissConnect(st_);
        handled();
    });
    connect(&socket, &QTcpSocket::readyRead, this, [this] {
        QByteArray data = tcp_.socket().readAll();
        WskissDataArrival(st_, ByteView(reinterpret_cast<const std::uint8_t*>(data.constData()),
                                        static_cast<std::size_t>(data.size())));
        handled();
    });
    connect(&socket, &QTcpSocket::disconnected, this, [this] {
        WskissClose(st_);
        handled();
    });
    connect(&socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
        // Only an attempt that never came up is reported; a link that was up
        // ends through the disconnected signal.
        if (tcp_.socket().state() != QAbstractSocket::ConnectedState)
            WskissError(st_, ToLatin1(tcp_.socket().errorString()));
        handled();
    });
    timer1_.setInterval(kLinkTimerMs);
    timer1_.setTimerType(Qt::PreciseTimer);
    connect(&timer1_, &QTimer::timeout, this, [this] {
        LinkTimerTick(st_);
        handled();
    });
}

void TerminalHost::startTimers() { timer1_.start(); }

void TerminalHost::stopTimers() { timer1_.stop(); }

void TerminalHost::handled() {
    if (afterInput_) afterInput_();
}

}  // namespace harbor
