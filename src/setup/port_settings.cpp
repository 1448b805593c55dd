/*
 * Turns the store's numbered port sections into PortSetup values and back. Loading walks the
 * numbers upward: port 1 begins from the older keys and serial files, the others from plain
 * defaults, and a section that holds something is then read over that start, with a line for each
 * rejected value. Saving writes the fields that suit a port's kind, empties the rest, and mirrors
 * port 1 into the older keys, from which the next load starts it.
 */
#include "setup/port_settings.h"

#include <algorithm>
#include <array>

#include "core/text.h"
#include "platform/settings_store.h"
#include "setup/serial_settings.h"
#include "setup/settings_files.h"
#include "setup/tnc_settings.h"

namespace harbor {

namespace {

constexpr std::array<std::string_view, 7> kKeys = {"Kind", "Host", "Port", "Device", "Rate", "RadioPort", "Name"};

std::string Section(int n) { return "Port" + std::to_string(n); }

bool AnyKey(const SettingsStore& store, const std::string& section) {
    return std::any_of(kKeys.begin(), kKeys.end(), [&](std::string_view key) {
        // A key holding only blanks counts as absent, so a section emptied by SavePortSettings is
        // no longer seen as a port.
        return !Trim(store.get(kStoreApp, section, key, "")).empty();
    });
}

std::uint16_t DefaultPort(PortType kind) { return kind == PortType::Agw ? kDefaultAgwPort : kDefaultKissPort; }

// The added ":1" satisfies ParseTcpAddress, which splits at the last colon: "fe80::1" becomes
// "fe80::1:1" and the host tested is still "fe80::1".
bool UsableHostText(std::string_view host) { return ParseTcpAddress(std::string(host) + ":1").has_value(); }

bool UsableRate(std::string_view rate) {
    const auto value = ParseStoredInteger(rate);
    // ParseStoredInteger lets a leading plus through, so the digit test is what refuses "+9600";
    // "0" fails the test above zero.
    return value && *value > 0 && Trim(rate).find_first_not_of("0123456789") == std::string::npos;
}

// Port 1 as a terminal of one port has it.
PortSetup OlderPortOne(const SettingsStore& store, const SettingsFiles& files) {
    PortSetup p;
    const TncSettings tnc = LoadTncSettings(store);   // its problems are told where it is loaded
    p.kind = tnc.protocol == TncProtocol::Agw ? PortType::Agw : PortType::KissTcp;
    const TcpAddress address = p.kind == PortType::Agw ? LoadAgwAddress(store) : LoadKissAddress(store);
    p.host = address.host;
    p.port = address.port;
    p.radioPort = tnc.radioPort;
    if (auto line = files.readLine(kPortFile)) p.device = Trim(*line);
    if (auto line = files.readLine(kBaudFile); line && !Trim(*line).empty()) p.rate = Trim(*line);
    return p;
}

// One section over `p`; each unusable value keeps what `p` had.
void ReadSection(const SettingsStore& store, int n, PortSetup& p, std::vector<std::string>& problems) {
    const std::string section = Section(n);
    auto get = [&](std::string_view key) { return Trim(store.get(kStoreApp, section, key, "")); };
    // Called in place of an assignment, so `used` names the value that stays in force.
    auto bad = [&](std::string_view key, const std::string& value, const std::string& used) {
        problems.push_back("*** The stored " + section + " " + std::string(key) + " " + QuotedValue(value) +
                           " cannot be used - " + used + " is used");
    };
    // Kind has to be read before Port: a changed kind resets the port number, and a stored Port
    // must then win over that. A port 2 with Kind Agw and no Port starts at 8100 and ends at 8000.
    const PortType before = p.kind;
    if (const std::string kind = get("Kind"); !kind.empty()) {
        if (auto parsed = ParsePortType(kind)) p.kind = *parsed;
        else bad("Kind", kind, std::string(PortTypeName(p.kind)));
    }
    // Port 1's address was read for its older protocol; another kind starts from its own default.
    if (p.kind != before && !IsSerial(p.kind)) p.port = DefaultPort(p.kind);
    if (const std::string host = get("Host"); !host.empty()) {
        if (UsableHostText(host)) p.host = host;
        else bad("Host", host, p.host);
    }
    if (const std::string port = get("Port"); !port.empty()) {
        const auto value = ParseStoredInteger(port);
        if (value && *value >= 1 && *value <= 65535) p.port = static_cast<std::uint16_t>(*value);
        else bad("Port", port, std::to_string(p.port));
    }
    if (const std::string device = get("Device"); !device.empty()) {
        if (ParsePortLine(device)) p.device = device;
        else bad("Device", device, p.device.empty() ? "none" : p.device);
    }
    if (const std::string rate = get("Rate"); !rate.empty()) {
        if (UsableRate(rate)) p.rate = rate;
        else bad("Rate", rate, p.rate);
    }
    if (const std::string radio = get("RadioPort"); !radio.empty()) {
        const auto value = ParseStoredInteger(radio);
        if (value && *value >= 0 && *value <= kMaxRadioPort) p.radioPort = static_cast<int>(*value);
        else bad("RadioPort", radio, std::to_string(p.radioPort));
    }
    if (const std::string name = get("Name"); !name.empty()) {
        if (UsablePortName(name)) p.name = name;
        else bad("Name", name, "no name");
    }
}

}  // namespace

std::string_view PortTypeName(PortType kind) {
    switch (kind) {
    case PortType::KissTcp: return "KissTcp";
    case PortType::Agw: return "Agw";
    case PortType::SerialKiss: return "SerialKiss";
    case PortType::SerialText: return "SerialText";
    }
    return "KissTcp";
}

std::optional<PortType> ParsePortType(std::string_view text) {
    const std::string wanted = Canon(text);
    // The spelling comes from PortTypeName, but a new kind must join this list too, or its stored
    // word will be refused.
    for (PortType kind : {PortType::KissTcp, PortType::Agw, PortType::SerialKiss, PortType::SerialText})
        if (Upper(PortTypeName(kind)) == wanted) return kind;
    return std::nullopt;
}

bool UsablePortName(std::string_view name) {
    if (name.size() > kMaxPortName) return false;
    return std::none_of(name.begin(), name.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        // The unsigned value lets bytes from 0x80 up pass, so UTF-8 names are accepted; as signed
        // char they would be negative and fall below 0x20.
        return u < 0x20 || u == 0x7F;
    });
}

PortSettings LoadPortSettings(const SettingsStore& store, const SettingsFiles& files) {
    PortSettings s;
    for (int n = 1; n <= kMaxStoredPorts; ++n) {
        const bool present = AnyKey(store, Section(n));
        // Port 1 goes on without a section, so the list is never empty; with only [Port3] stored
        // the result is ports 1 and 3.
        if (n > 1 && !present) continue;
        NumberedPort port{n, n == 1 ? OlderPortOne(store, files) : PortSetup{}};
        if (present) {
            s.stored = true;
            ReadSection(store, n, port.setup, s.problems);
        }
        s.ports.push_back(std::move(port));
    }
    return s;
}

bool SavePortSettings(SettingsStore& store, const std::vector<NumberedPort>& ports) {
    bool saved = true;
    auto put = [&](const std::string& section, std::string_view key, std::string_view value) {
        // The store call stands first so that && cannot skip it after an earlier failure; the
        // remaining values are still tried.
        saved = store.save(kStoreApp, section, key, value) && saved;
    };
    for (int n = 1; n <= kMaxStoredPorts; ++n) {
        const std::string section = Section(n);
        const auto found = std::find_if(ports.begin(), ports.end(), [n](const NumberedPort& p) { return p.number == n; });
        if (found == ports.end()) {
            if (n == 1) continue;
            // Keys that are already empty are left alone, so nothing is written for a port that
            // was not stored.
            for (auto key : kKeys)
                if (!store.get(kStoreApp, section, key, "").empty()) put(section, key, "");
            continue;
        }
        const PortSetup& p = found->setup;
        put(section, "Kind", PortTypeName(p.kind));
        // Fields of the other family are emptied, and ReadSection skips empty values, so at the
        // next load they are back at their starting values.
        put(section, "Host", IsSerial(p.kind) ? "" : p.host);
        put(section, "Port", IsSerial(p.kind) ? "" : std::to_string(p.port));
        put(section, "Device", IsSerial(p.kind) ? p.device : "");
        put(section, "Rate", IsSerial(p.kind) ? p.rate : "");
        put(section, "RadioPort", std::to_string(p.radioPort));
        put(section, "Name", p.name);
        if (n != 1) continue;
        // The buttons and an older version read these.
        if (!IsSerial(p.kind)) {
            // Only the address section of the chosen protocol is written; the other keeps what it
            // had. A serial port 1 touches neither address, nor the protocol.
            saved = SaveTcpAddress(store, p.kind == PortType::Agw ? "Agw" : "KissTcp", TcpAddress{p.host, p.port}) && saved;
            put("Tnc", "Protocol", p.kind == PortType::Agw ? "AGW" : "KISS");
        }
        put("Tnc", "RadioPort", std::to_string(p.radioPort));
    }
    return saved;
}

}  // namespace harbor
