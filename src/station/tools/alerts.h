// Events that call the operator: a station connected, a caller turned away,
// the operator's call in a station's text on a pane not shown, a link that
// failed. The front ends decide how (the console prints a tagged line, the
// window asks for attention, plays a sound, sends a desktop notification).
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "setup/alert_settings.h"

namespace harbor {

struct Station;

struct Alert {
    AlertTrigger trigger = AlertTrigger::IncomingConnect;
    int channel = 0;
    std::string call;   // the far station
    std::string text;   // one line for a person
    // The store's kinds when it was raised.
    std::array<bool, kAlertKinds> kinds{};
    bool wants(AlertKind k) const { return kinds[static_cast<std::size_t>(k)]; }
};

struct AlertState {
    AlertSettings settings;
    // Called at once, inside the station's handler: it must not enter the station.
    std::function<void(const Alert&)> onAlert;
};

// Nothing when the trigger is switched off or no front end listens.
void RaiseAlert(Station& st, AlertTrigger trigger, int channel, std::string_view call, std::string text);
// A station's text about to land in hidden pane ch, its line's earlier part
// in `before`: an alert when the operator's base call stands in the new part
// as a word of its own, in any case.
void AlertOnOwnCall(Station& st, int ch, std::string_view before, std::string_view text, std::string_view from);
// Where `call` (no SSID) stands as a word in text ending past `after`; npos when nowhere.
std::size_t FindCallWord(std::string_view text, std::string_view call, std::size_t after = 0);

// From the store, its problems said once in the converse pane.
void LoadAlertSetup(Station& st);
// Applied at once; false when the store refused a value.
bool SetAlertSettings(Station& st, const AlertSettings& s);

}  // namespace harbor
