// The sockets and serial devices behind the station's TNC ports, one pair
// for each port number; port 1's are the ones a single-port terminal uses.
#pragma once

#include "platform/serial_port.h"
#include "platform/tcp_client.h"

namespace harbor {

inline constexpr int kMaxPorts = 8;

class PortDevices {
public:
    virtual ~PortDevices() = default;
    // n is 1..kMaxPorts.
    virtual TcpClient& tcp(int n) = 0;
    virtual SerialPort& serial(int n) = 0;
};

}  // namespace harbor
