#pragma once

#include <QTcpSocket>

#include "platform/tcp_client.h"

namespace harbor {

// The KISS socket. Closing it on request is quiet: only a close by the peer
// is reported as an event.
class QtTcpClient : public TcpClient {
public:
    QTcpSocket& socket() { return socket_; }
    void connectTo(std::string_view host, std::uint16_t port) override;
    void close() override;
    TcpState state() const override;
    std::uint16_t remotePort() const override { return port_; }
    bool send(ByteView bytes) override;

private:
    QTcpSocket socket_;
    std::uint16_t port_ = 0;
};

}  // namespace harbor
