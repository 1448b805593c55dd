// Values kept in the per-user store.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "setup/display_settings.h"

namespace harbor {

class SettingsStore;

// Converse colours, size and font family; a value that is missing or not a
// number gives the default, a size of 0 or less gives 12, no family the
// window's own.
DisplaySettings LoadDisplaySettings(const SettingsStore& store);
// False when the store refused any of the six values.
bool SaveDisplaySettings(SettingsStore& store, const DisplaySettings& display);
// One of "BackColor", "TextColor", "ReceiveColor", "TransmitColor".
bool SaveStoredColour(SettingsStore& store, std::string_view key, OleColor colour);
bool LoadMailboxEnabled(const SettingsStore& store);
void SaveMyCallsign(SettingsStore& store, std::string_view typed);
std::string LoadMyCallsign(const SettingsStore& store);

// Where a sound modem's TCP port is.
struct TcpAddress {
    std::string host = "127.0.0.1";
    std::uint16_t port = 0;
};
inline constexpr std::uint16_t kDefaultKissPort = 8100;
inline constexpr std::uint16_t kDefaultAgwPort = 8000;
// "KissTcp" / "Host", "Port"; anything unusable gives the default
// (127.0.0.1:8100).
TcpAddress LoadKissAddress(const SettingsStore& store);
// "Agw" / "Host", "Port" the same way (127.0.0.1:8000).
TcpAddress LoadAgwAddress(const SettingsStore& store);
// "KissTcp" or "Agw"; false when the store refused a value.
bool SaveTcpAddress(SettingsStore& store, std::string_view section, const TcpAddress& address);
// "HOST:PORT", as typed on the command line.
std::optional<TcpAddress> ParseTcpAddress(std::string_view text);

// "Link" / "MaxFrame" (1..7) and "PacLen" (32..256): I frames outstanding
// at once and the longest information field. A missing or unusable value
// gives the default: MaxFrame 1, and each channel's own PacLen.
inline constexpr int kMinMaxFrame = 1;
inline constexpr int kMaxMaxFrame = 7;
// "Link" / "Version": "2.0" (default) or "2.2" (SABME, modulo 128, XID,
// SREJ); with 2.2 MaxFrame goes up to 127.
inline constexpr int kMaxMaxFrameExtended = 127;
inline constexpr int kMinPacLen = 32;
inline constexpr int kMaxPacLen = 256;
// "Yapp" / "BlockSize" (1..256, default 256): file bytes in a YAPP data
// packet sent. 256 goes with length byte 0, as the protocol has it; 250
// suits receivers that take a length of 0 for an empty packet (QtTermTCP).
inline constexpr int kMinYappBlock = 1;
inline constexpr int kMaxYappBlock = 256;
// "Link" / "AnswerOnFreeChannels" (Yes/No, default No): a caller while
// channel 1 is up is taken on the lowest free channel 2..5 instead of refused.
struct LinkSettings {
    int maxFrame = 1;
    std::optional<int> pacLen;
    int yappBlockSize = kMaxYappBlock;
    bool answerOnFreeChannels = false;
    bool version22 = false;
    // What loading found to say, once, when the terminal opens.
    std::vector<std::string> problems = {};
};
LinkSettings LoadLinkSettings(const SettingsStore& store);
// False when the store refused a value.
bool SaveLinkSettings(SettingsStore& store, const LinkSettings& link);
// A typed or stored value when it is a whole number within its range.
std::optional<int> ParseMaxFrame(std::string_view text);
std::optional<int> ParseMaxFrame(std::string_view text, bool version22);
// "2.0" or "2.2": whether the link speaks AX.25 2.2.
std::optional<bool> ParseLinkVersion(std::string_view text);
std::optional<int> ParsePacLen(std::string_view text);
std::optional<int> ParseYappBlockSize(std::string_view text);

// Ordinary integer conversion of a stored colour; nothing when not a number
// or out of the 32-bit range.
std::optional<long> ParseStoredInteger(std::string_view text);
std::optional<float> ParseStoredDecimal(std::string_view text);

}  // namespace harbor
