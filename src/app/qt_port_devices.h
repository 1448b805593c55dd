// A Qt socket and serial device for each TNC port number. They are made up
// front: an idle QTcpSocket or QSerialPort holds no system resource.
#pragma once

#include <algorithm>
#include <array>
#include <memory>

#include "app/qt_serial_port.h"
#include "app/qt_tcp_client.h"
#include "platform/port_devices.h"

namespace harbor {

class QtPortDevices : public PortDevices {
public:
    QtPortDevices() {
        for (auto& t : tcp_) t = std::make_unique<QtTcpClient>();
        for (auto& s : serial_) s = std::make_unique<QtSerialPort>();
    }
    QtTcpClient& tcp(int n) override { return *tcp_[Index(n)]; }
    QtSerialPort& serial(int n) override { return *serial_[Index(n)]; }

private:
    static std::size_t Index(int n) { return static_cast<std::size_t>(std::clamp(n, 1, kMaxPorts) - 1); }
    std::array<std::unique_ptr<QtTcpClient>, kMaxPorts> tcp_;
    std::array<std::unique_ptr<QtSerialPort>, kMaxPorts> serial_;
};

}  // namespace harbor
