#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/text.h"

namespace harbor {

enum class Handshake { None, XonXoff, RtsCts };

// The one serial port of the terminal. Settings are made before open();
// received bytes are reported to the terminal as events while the receive
// threshold is 1, and are always available to read().
class SerialPort {
public:
    virtual ~SerialPort() = default;
    virtual void setPortNumber(int number) = 0;
    // Rate text followed by ",N,8,1".
    virtual void setSettings(std::string_view settings) = 0;
    virtual void setHandshaking(Handshake handshake) = 0;
    virtual void setRtsEnable(bool on) = 0;
    virtual void setDtrEnable(bool on) = 0;
    virtual void setReceiveThreshold(int threshold) = 0;
    // Discards bytes held in both directions.
    virtual void clearBuffers() = 0;
    // An error description when the port cannot be opened.
    virtual std::optional<std::string> open() = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    virtual int inBufferCount() const = 0;
    virtual Bytes read() = 0;
    virtual void write(ByteView bytes) = 0;
};

}  // namespace harbor
