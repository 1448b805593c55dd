// A TNC port's set-up as the per-user store keeps it: "Port1" ... "Port8"
// with Kind, Host, Port or Device, Rate, RadioPort and Name.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "setup/store_settings.h"

namespace harbor {

class SettingsStore;
class SettingsFiles;

inline constexpr int kMaxStoredPorts = 8;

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

// "KissTcp", "Agw", "SerialKiss", "SerialText": as stored.
std::string_view PortTypeName(PortType kind);
// Any case, around blanks; nothing for another word.
std::optional<PortType> ParsePortType(std::string_view text);

struct NumberedPort {
    int number = 1;   // 1..kMaxStoredPorts
    PortSetup setup;
};

struct PortSettings {
    // Lowest first; port 1 always among them.
    std::vector<NumberedPort> ports;
    // Some [PortN] section was found; without one, port 1 is what the older
    // keys and the serial files say.
    bool stored = false;
    // A value that is not usable gives its default and one line here.
    std::vector<std::string> problems;
};

// The ports in the store. Port 1 starts from the older keys ([KissTcp],
// [Agw], [Tnc]) and the serial files; a [Port1] section overrides what it
// names. Nothing is written.
PortSettings LoadPortSettings(const SettingsStore& store, const SettingsFiles& files);
// Writes every port in `ports` and empties the sections of the others; port
// 1's address, protocol and radio port also go to the older keys, which the
// main window's buttons read. False when the store refused a value.
bool SavePortSettings(SettingsStore& store, const std::vector<NumberedPort>& ports);
// The name a port may be given: no control characters, at most this long.
inline constexpr std::size_t kMaxPortName = 20;
bool UsablePortName(std::string_view name);

}  // namespace harbor
