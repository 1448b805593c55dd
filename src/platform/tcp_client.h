#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/text.h"

namespace harbor {

enum class TcpState { Closed, Connecting, Connected };

// A TCP client socket. Connecting is asynchronous: the owner reports the
// outcome to the terminal (connected, data, closed, error) as events.
class TcpClient {
public:
    virtual ~TcpClient() = default;
    virtual void connectTo(std::string_view host, std::uint16_t port) = 0;
    virtual void close() = 0;
    virtual TcpState state() const = 0;
    virtual std::uint16_t remotePort() const = 0;
    // False when the bytes could not be handed to the socket.
    virtual bool send(ByteView bytes) = 0;
};

}  // namespace harbor
