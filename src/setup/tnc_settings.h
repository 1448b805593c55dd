// "Tnc" / "Protocol" and "RadioPort" in the per-user store: what the sound
// modem button speaks, and which of the modem's radio ports the terminal uses.
#pragma once

#include <string>
#include <vector>

namespace harbor {

class SettingsStore;

enum class TncProtocol { Kiss, Agw };

inline constexpr int kMaxRadioPort = 15;

// A value that is not usable gives its default (KISS, port 0) and a line in
// problems; a missing one gives its default in silence.
struct TncSettings {
    TncProtocol protocol = TncProtocol::Kiss;
    int radioPort = 0;
    std::vector<std::string> problems;
};
TncSettings LoadTncSettings(const SettingsStore& store);
// False when the store refused a value.
bool SaveTncSettings(SettingsStore& store, const TncSettings& tnc);

}  // namespace harbor
