#include "app/qt_tcp_client.h"

#include "app/qt_text.h"

namespace harbor {

void QtTcpClient::connectTo(std::string_view host, std::uint16_t port) {
    port_ = port;
    socket_.connectToHost(ToQt(host), port);
}

void QtTcpClient::close() {
    socket_.blockSignals(true);
    // What was written last (the links' DISC frames) reaches the modem:
    // abort alone would throw it away, and closing with unread input makes
    // the kernel reset the connection instead of sending it.
    if (socket_.state() == QAbstractSocket::ConnectedState) {
        socket_.readAll();
        socket_.flush();
    }
    socket_.abort();
    socket_.blockSignals(false);
}

TcpState QtTcpClient::state() const {
    switch (socket_.state()) {
    case QAbstractSocket::ConnectedState: return TcpState::Connected;
    case QAbstractSocket::UnconnectedState: return TcpState::Closed;
    default: return TcpState::Connecting;
    }
}

bool QtTcpClient::send(ByteView bytes) {
    return socket_.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size())) ==
           static_cast<qint64>(bytes.size());
}

}  // namespace harbor
