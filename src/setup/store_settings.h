// Values kept in the per-user store.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "setup/display_settings.h"

namespace harbor {

class SettingsStore;

// Converse colours and size; a value that is missing or not a number gives
// the default, a size of 0 or less gives 12.
DisplaySettings LoadDisplaySettings(const SettingsStore& store);
// False when the store refused any of the five values.
bool SaveDisplaySettings(SettingsStore& store, const DisplaySettings& display);
// One of "BackColor", "TextColor", "ReceiveColor", "TransmitColor".
bool SaveStoredColour(SettingsStore& store, std::string_view key, OleColor colour);
bool LoadMailboxEnabled(const SettingsStore& store);
void SaveMyCallsign(SettingsStore& store, std::string_view typed);
std::string LoadMyCallsign(const SettingsStore& store);

struct KissAddress {
    std::string host = "127.0.0.1";
    std::uint16_t port = 8100;
};
// "KissTcp" / "Host", "Port"; anything unusable gives the default.
KissAddress LoadKissAddress(const SettingsStore& store);
// "HOST:PORT", as typed on the command line.
std::optional<KissAddress> ParseKissAddress(std::string_view text);

// Ordinary integer conversion of a stored colour; nothing when not a number
// or out of the 32-bit range.
std::optional<long> ParseStoredInteger(std::string_view text);
std::optional<float> ParseStoredDecimal(std::string_view text);

}  // namespace harbor
