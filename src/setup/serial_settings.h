// The four serial settings files: what the serial link makes of them when it
// opens the port, and how the set-up screen writes them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/serial_port.h"

namespace harbor {

class SettingsFiles;

inline constexpr std::string_view kPortFile = "PortNumber.txt";
inline constexpr std::string_view kBaudFile = "BaudNumber.txt";
inline constexpr std::string_view kHandshakeFile = "HandshakeNumber.txt";
inline constexpr std::string_view kSerialModeFile = "SerialMode.txt";

// The port a line of "PortNumber.txt" names: "COM" n, or a device path.
struct ComPort {
    int number;
};
struct DevicePath {
    std::string path;
};
using SerialPortName = std::variant<ComPort, DevicePath>;

// "com7", "7" and "COM7" name COM7; a line starting with "/" is a device
// path. Nothing when no port number from 1 to 32767 can be read.
std::optional<SerialPortName> ParsePortLine(std::string_view trimmedLine);
// As the messages show it: "COM7" or the path.
std::string PortDisplayName(const SerialPortName& port);

struct FlowControl {
    Handshake handshake;
    bool rts;
    bool dtr;
};
// "NONE", "RTS/CTS", "HARDWARE", "XON/XOFF" (trimmed, any case); nothing for another name.
std::optional<FlowControl> FlowControlFor(std::string_view name);

// "NORMAL" or "KISS" from the mode file; missing, empty or unknown is "KISS".
std::string ReadSerialMode(const SettingsFiles& files);

// The lists of the set-up screen.
const std::vector<std::string>& BaudRateChoices();
const std::vector<std::string>& HandshakeChoices();
const std::vector<std::string>& SerialModeChoices();
// The ports that exist (device paths, as the system lists them) first, then
// the COM names of stored settings.
std::vector<std::string> PortChoices(const std::vector<std::string>& present);

// What "Start" of the set-up screen is given. An empty text is no choice.
struct SerialChoice {
    std::string port;
    std::string baud;
    std::string handshake;
    std::string mode;
};
// "Start": writes port, rate, flow control and mode in that order. Returns
// the refusal or write failure to show, or nothing when all four are written.
std::optional<std::string> SaveSerialChoice(SettingsFiles& files, const SerialChoice& choice);
// "Reset": empties the port and rate files; nothing or the write failure.
std::optional<std::string> ResetSerialChoice(SettingsFiles& files);

}  // namespace harbor
