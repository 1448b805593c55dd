// A TNC port's set-up as the per-user store keeps it: "Port1" ... "Port8"
// with Kind, Host, Port or Device, Rate, RadioPort and Name.
#pragma once

#include <cstdint>
#include <string>

#include "setup/store_settings.h"

namespace harbor {

// What a port talks to.
enum class PortType { KissTcp, Agw, SerialKiss, SerialText };

struct PortSetup {
    PortType kind = PortType::KissTcp;
    // KISS over TCP and AGW.
    std::string host = "127.0.0.1";
    std::uint16_t port = kDefaultKissPort;
    // A serial TNC: its device path (or "COMn") and rate.
    std::string device;
    std::string rate = "9600";
    int radioPort = 0;
    // What the operator calls it ("HF", "VHF"); may be empty.
    std::string name;
};

inline bool IsSerial(PortType kind) { return kind == PortType::SerialKiss || kind == PortType::SerialText; }

}  // namespace harbor
