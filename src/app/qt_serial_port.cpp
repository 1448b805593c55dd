#include "app/qt_serial_port.h"

#include <charconv>

#include "app/qt_text.h"
#include "core/text.h"

namespace harbor {

std::string SerialDeviceForPort(int number) { return "/dev/ttyS" + std::to_string(number - 1); }

QtSerialPort::QtSerialPort() {
    QObject::connect(&port_, &QSerialPort::readyRead, [this] {
        if (threshold_ >= 1 && onReceive) onReceive();
    });
    QObject::connect(&port_, &QSerialPort::errorOccurred, [this](QSerialPort::SerialPortError error) {
        // Errors of an open that failed are the open's answer, not a loss.
        if (!port_.isOpen() || !onLost) return;
        // A device that vanished fails its reads (EIO); Qt's wording of it
        // comes from a later call and misleads.
        if (error == QSerialPort::ResourceError || error == QSerialPort::ReadError)
            onLost("the device is gone (unplugged or hung up)");
        else if (error == QSerialPort::WriteError)
            onLost("the device refused a write");
    });
}

void QtSerialPort::setPortNumber(int number) { setDevice(SerialDeviceForPort(number)); }

void QtSerialPort::setDevice(std::string_view path) { port_.setPortName(ToQt(path)); }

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

void QtSerialPort::clearInput() {
    if (port_.isOpen()) {
        port_.clear(QSerialPort::Input);
        port_.readAll();
    }
}

bool QtSerialPort::isAvailable() {
    if (port_.isOpen()) return true;
    // QSerialPort locks the device (lock file and TIOCEXCL), so a port another
    // program holds does not open here.
    QSerialPort probe(port_.portName());
    if (!probe.open(QIODevice::ReadWrite)) return false;
    probe.close();
    return true;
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
    if (!port_.open(QIODevice::ReadWrite)) return FromQt(port_.errorString());
    port_.setBaudRate(rate);
    port_.setDataBits(QSerialPort::Data8);
    port_.setParity(QSerialPort::NoParity);
    port_.setStopBits(QSerialPort::OneStop);
    if (port_.flowControl() != QSerialPort::HardwareControl) port_.setRequestToSend(rts_);
    port_.setDataTerminalReady(dtr_);
    // Bytes left in the device from before (a pty holds what came while
    // nobody listened) are not this session's.
    port_.clear();
    return std::nullopt;
}

Bytes QtSerialPort::read() {
    QByteArray data = port_.readAll();
    return Bytes(data.begin(), data.end());
}

bool QtSerialPort::write(ByteView bytes) {
    const auto size = static_cast<qint64>(bytes.size());
    const qint64 taken = port_.write(reinterpret_cast<const char*>(bytes.data()), size);
    port_.flush();
    return taken == size;
}

SerialError QtSerialPort::lastError() const {
    if (!port_.isOpen() && port_.error() == QSerialPort::NoError)
        return {QSerialPort::NotOpenError, "The port is not open"};
    return {static_cast<int>(port_.error()), FromQt(port_.errorString())};
}

}  // namespace harbor
