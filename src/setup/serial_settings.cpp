/*
 * Reads the serial settings as a port, a flow control and a mode, offers the lists for the set-up
 * screen, and writes its choices back. ParsePortLine tells a device path from a COM number, and
 * PortDisplayName turns either into text for messages. Saving goes file by file and stops at the
 * first refusal or failure, so files already written keep their new values.
 */
#include "setup/serial_settings.h"

#include <algorithm>
#include <cmath>

#include "core/text.h"
#include "setup/settings_files.h"

namespace harbor {

namespace {

// A number as the port line is read: leading spaces, a sign, digits, a
// fraction; reading stops at the first character that cannot continue it.
double LeadingNumber(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    bool negative = false;
    // The sign is stepped over whichever it is; only "-" sets negative.
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    double value = 0.0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        value = value * 10.0 + (s[i++] - '0');
        if (value > 1e9) break;   // far beyond any port; no need to read on
    }
    if (i < s.size() && s[i] == '.') {
        double scale = 0.1;
        // Each digit weighs a tenth of the one before: ".25" adds 2 * 0.1 and then 5 * 0.01.
        for (++i; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, scale /= 10.0) value += (s[i] - '0') * scale;
    }
    return negative ? -value : value;
}

}  // namespace

std::optional<SerialPortName> ParsePortLine(std::string_view trimmedLine) {
    if (!trimmedLine.empty() && trimmedLine.front() == '/') return DevicePath{std::string(trimmedLine)};
    // "com7:" becomes "7:" and reads as 7. A fraction is rounded, so "0.6" gives port 1. Text with
    // no leading number reads as 0, which the range check below turns away.
    const double value = std::nearbyint(LeadingNumber(ReplaceAll(Upper(trimmedLine), "COM", "")));
    // Ports are 16-bit numbers: a larger one names no port rather than another.
    if (value < 1.0 || value > 32767.0) return std::nullopt;
    // The range check has to come first, as converting a double too large for int is undefined.
    return ComPort{static_cast<int>(value)};
}

std::string PortDisplayName(const SerialPortName& port) {
    if (const auto* com = std::get_if<ComPort>(&port)) return "COM" + std::to_string(com->number);
    return std::get<DevicePath>(port).path;
}

// The members are handshake, RTS and DTR in that order. DTR is on in all three cases, RTS only
// with hardware flow control, for which there are two names.
std::optional<FlowControl> FlowControlFor(std::string_view name) {
    const std::string n = Canon(name);
    if (n == "NONE") return FlowControl{Handshake::None, false, true};
    if (n == "RTS/CTS" || n == "HARDWARE") return FlowControl{Handshake::RtsCts, true, true};
    if (n == "XON/XOFF") return FlowControl{Handshake::XonXoff, false, true};
    return std::nullopt;
}

std::string ReadSerialMode(const SettingsFiles& files) {
    auto line = files.readLine(kSerialModeFile);
    const std::string mode = line ? Canon(*line) : std::string();
    return mode == "NORMAL" ? "NORMAL" : "KISS";
}

const std::vector<std::string>& BaudRateChoices() {
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const std::vector<std::string> rates = {"300",  "600",   "1200",  "2400",  "4800", "9600",
                                                   "14400", "19200", "38400", "57600", "115200"};
    return rates;
}

const std::vector<std::string>& HandshakeChoices() {
    static const std::vector<std::string> names = {"NONE", "RTS/CTS", "HARDWARE", "XON/XOFF"};
    return names;
}

const std::vector<std::string>& SerialModeChoices() {
    static const std::vector<std::string> modes = {"NORMAL", "KISS"};
    return modes;
}

std::vector<std::string> PortChoices(const std::vector<std::string>& present) {
    // The first appearance of a port fixes its place: "/dev/ttyS0" listed twice gives one entry,
    // followed by COM1 to COM16.
    std::vector<std::string> ports;
    for (const auto& p : present)
        if (!p.empty() && std::find(ports.begin(), ports.end(), p) == ports.end()) ports.push_back(p);
    for (int n = 1; n <= 16; ++n) ports.push_back("COM" + std::to_string(n));
    return ports;
}

std::optional<std::string> SaveSerialChoice(SettingsFiles& files, const SerialChoice& choice) {
    const std::string port = Trim(choice.port);
    const std::string baud = Trim(choice.baud);
    // Port and rate are both checked before the first write, so lacking either changes no file.
    // Handshake and mode are checked later, when the files before them are already written.
    if (port.empty()) return "Please select a COM port first.";
    if (baud.empty()) return "Please select a baud rate first.";
    // The result is the failure message, so nothing means success and the callers' "if" is entered
    // only on failure.
    auto write = [&files](std::string_view name, std::string_view value) -> std::optional<std::string> {
        if (files.writeLine(name, value)) return std::nullopt;
        return "Unable to write " + files.path(name);
    };
    if (auto failed = write(kPortFile, port)) return failed;
    if (auto failed = write(kBaudFile, baud)) return failed;
    if (choice.handshake.empty()) return "Please select a handshake mode first.";
    if (auto failed = write(kHandshakeFile, choice.handshake)) return failed;
    if (choice.mode.empty()) return "Please select NORMAL or KISS mode.";
    return write(kSerialModeFile, choice.mode);
}

// Handshake and mode keep their files. If the port file cannot be written, the rate file is left
// untouched.
std::optional<std::string> ResetSerialChoice(SettingsFiles& files) {
    for (auto name : {kPortFile, kBaudFile})
        if (!files.writeLine(name, "")) return "Unable to write " + files.path(name);
    return std::nullopt;
}

}  // namespace harbor
