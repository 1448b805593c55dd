// The serial port over QSerialPort. "COM" + n names the device /dev/ttyS(n-1),
// the convention Wine and DOSEMU use; any other device is named by its path.
#pragma once

#include <QSerialPort>
#include <functional>

#include "platform/serial_port.h"

namespace harbor {

std::string SerialDeviceForPort(int number);

class QtSerialPort : public SerialPort {
public:
    QtSerialPort();
    void setPortNumber(int number) override;
    void setDevice(std::string_view path) override;
    void setSettings(std::string_view settings) override;
    void setHandshaking(Handshake handshake) override;
    void setRtsEnable(bool on) override { rts_ = on; }
    void setDtrEnable(bool on) override { dtr_ = on; }
    void setReceiveThreshold(int threshold) override { threshold_ = threshold; }
    void clearBuffers() override;
    void clearInput() override;
    bool isAvailable() override;
    std::optional<std::string> open() override;
    // The last frames written (the links' DISC) go out before the port closes.
    void close() override {
        if (port_.isOpen() && port_.bytesToWrite() > 0) {
            port_.flush();
            // Bounded: a TNC holding flow control must not hang the window.
            port_.waitForBytesWritten(300);
        }
        port_.close();
    }
    bool isOpen() const override { return port_.isOpen(); }
    int inBufferCount() const override { return static_cast<int>(port_.bytesAvailable()); }
    Bytes read() override;
    bool write(ByteView bytes) override;
    std::size_t bytesToWrite() const override { return static_cast<std::size_t>(port_.bytesToWrite()); }
    SerialError lastError() const override;

    // Raised when bytes arrive while the receive threshold is 1 or more.
    std::function<void()> onReceive;
    // Raised when the open port fails: unplugged, hung up, an I/O error.
    std::function<void(const std::string& reason)> onLost;

private:
    QSerialPort port_;
    std::string settings_;
    bool rts_ = false;
    bool dtr_ = false;
    int threshold_ = 0;
};

}  // namespace harbor
