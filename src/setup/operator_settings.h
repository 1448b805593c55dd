// Per-user choices beyond the window's colours: timestamps on received
// lines, and the beacon's own text, destination and path.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/send_text.h"

namespace harbor {

class SettingsStore;

// "Display" / "Timestamps": "Yes" or "No", off when missing.
bool LoadTimestamps(const SettingsStore& store);
bool SaveTimestamps(SettingsStore& store, bool on);

// Bytes on the air, as the send charset writes the text.
inline constexpr std::size_t kMaxBeaconInfo = 256;
inline constexpr std::size_t kMaxBeaconPath = 8;

// "Beacon" / "Text", "Destination", "Path". A value that cannot go on the
// air gives its default and a line in problems.
struct BeaconSettings {
    // UTF-8, lines ended by CR; empty: the standard text.
    std::string text;
    std::string destination = "CQ";
    std::vector<std::string> path;
    std::vector<std::string> problems;
};
// The text's length is counted in the bytes `send` writes. A stored text
// holding a character `send` cannot is kept (the setting may change; the
// beacon says so when it is due); a typed one is refused.
BeaconSettings LoadBeaconSettings(const SettingsStore& store, SendCharset send);
// The same checks on values typed (fromStore false: a bad value is named,
// with no default put in its place) or stored.
BeaconSettings CheckBeaconSettings(std::string_view storedText, std::string_view destination, std::string_view path,
                                   bool fromStore, SendCharset send);
// The bytes of a beacon text (lines ended by CR) on the air: each line ended
// by CR LF, in the send charset; nothing but `refused` where it cannot.
SendBytes BeaconInfo(std::string_view text, SendCharset send);
// False when the store refused a value; the standard text is kept as empty.
bool SaveBeaconSettings(SettingsStore& store, const BeaconSettings& beacon);
// "Beacon" / "Ports": the TNC ports the beacon goes out on, "1,2"; port 1
// when missing. A bad list is named in problems and port 1 used.
std::vector<int> LoadBeaconPorts(const SettingsStore& store, std::vector<std::string>& problems);
// "1,2" from a typed list, or nothing when it is not 1..8, each once.
std::optional<std::vector<int>> ParseBeaconPorts(std::string_view text);
std::string BeaconPortsText(const std::vector<int>& ports);
bool SaveBeaconPorts(SettingsStore& store, const std::vector<int>& ports);
// The stored form of a text: "\n" for each line break, "\\" for a backslash.
// ReadBeaconText undoes it (a real line break counts too).
std::string StoredBeaconText(std::string_view text);
std::string ReadBeaconText(std::string_view stored);

}  // namespace harbor
