#include "app/qt_serial_port.h"

#include <charconv>

#include "app/latin1.h"
#include "core/text.h"

namespace harbor {

std::string SerialDeviceForPort(int number) { return "/dev/ttyS" + std::to_string(number - 1); }

QtSerialPort::QtSerialPort() {
    QObject::connect(&port_, &QSerialPort::readyRead, [this] {
        if (threshold_ >= 1 && onReceive) onReceive();
    });
}

void QtSerialPort::setPortNumber(int number) { setDevice(SerialDeviceForPort(number)); }

void QtSerialPort::setDevice(const std::string& path) { port_.setPortName(FromLatin1(path)); }

void QtSerialPort::setSettings(std::string_view settings) { settings_ = std::string(settings); }

void QtSerialPort::setHandshaking(Handshake handshake) {
    switch (handshake) {
    case Handshake::None: port_.setFlowControl(QSerialPort::NoFlowControl); break;
    case Handshake::XonXoff: port_.setFlowControl(QSerialPort::SoftwareControl); break;
    case Handshake::RtsCts: port_.setFlowControl(QSerialPort::HardwareControl); break;
    }
}

void QtSerialPort::clearBuffers() {
    if (port_.isOpen()) {
        port_.clear();
        port_.readAll();
    }
}

std::optional<std::string> QtSerialPort::open() {
    // "rate,N,8,1": only the rate varies; anything else is not a usable setting.
    std::string s = Upper(Trim(settings_));
    auto comma = s.find(',');
    int rate = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + (comma == std::string::npos ? s.size() : comma), rate);
    if (comma == std::string::npos || ec != std::errc() || end != s.data() + comma || rate <= 0 ||
        s.substr(comma) != ",N,8,1")
        return "Invalid port settings: " + settings_;
    if (!port_.open(QIODevice::ReadWrite)) return ToLatin1(port_.errorString());
    port_.setBaudRate(rate);
    port_.setDataBits(QSerialPort::Data8);
    port_.setParity(QSerialPort::NoParity);
    port_.setStopBits(QSerialPort::OneStop);
    if (port_.flowControl() != QSerialPort::HardwareControl) port_.setRequestToSend(rts_);
    port_.setDataTerminalReady(dtr_);
    return std::nullopt;
}

Bytes QtSerialPort::read() {
    QByteArray data = port_.readAll();
    return Bytes(data.begin(), data.end());
}

void QtSerialPort::write(ByteView bytes) {
    port_.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    port_.flush();
}

}  // namespace harbor
