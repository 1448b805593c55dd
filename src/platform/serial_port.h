#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/text.h"

namespace harbor {

enum class Handshake { None, XonXoff, RtsCts };

// What went wrong last, as the port library numbers and words it.
struct SerialError {
    int number = 0;
    std::string description;
};

// The one serial port of the terminal. Settings are made before open();
// received bytes are reported to the terminal as events while the receive
// threshold is 1, and are always available to read().
class SerialPort {
public:
    virtual ~SerialPort() = default;
    // "COM" + number.
    virtual void setPortNumber(int number) = 0;
    // A device named by its path (a USB TNC, a pseudo-terminal).
    virtual void setDevice(std::string_view path) = 0;
    // Rate text followed by ",N,8,1".
    virtual void setSettings(std::string_view settings) = 0;
    virtual void setHandshaking(Handshake handshake) = 0;
    virtual void setRtsEnable(bool on) = 0;
    virtual void setDtrEnable(bool on) = 0;
    virtual void setReceiveThreshold(int threshold) = 0;
    // Discards bytes held in both directions.
    virtual void clearBuffers() = 0;
    // Discards received bytes only; bytes on their way out still go.
    virtual void clearInput() = 0;
    // Whether the chosen device exists and no program holds it: it is opened
    // for this program alone and closed again at once.
    virtual bool isAvailable() = 0;
    // An error description when the port cannot be opened.
    virtual std::optional<std::string> open() = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    virtual int inBufferCount() const = 0;
    virtual Bytes read() = 0;
    // False when the port did not take every byte (lastError says why).
    virtual bool write(ByteView bytes) = 0;
    // Bytes taken by write() that have not gone out yet.
    virtual std::size_t bytesToWrite() const = 0;
    virtual SerialError lastError() const = 0;
};

}  // namespace harbor
