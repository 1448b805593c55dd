/*
 * Turns the alert switches of the per-user store into an AlertSettings and back. Loading starts
 * from the struct's defaults and changes a switch only when its stored text is understood. Both
 * directions walk the arrays by index, cast the index to its enum and take the key from the same
 * key function, so a switch is read from where it was written.
 */
#include "setup/alert_settings.h"

#include <optional>

#include "core/text.h"
#include "platform/settings_store.h"
#include "setup/settings_files.h"

namespace harbor {

namespace {

constexpr std::string_view kAlerts = "Alerts";

// An empty result means neither yes nor no, which the caller must tell apart from a clear No. Case
// and outer blanks do not count: " on " gives true.
std::optional<bool> YesNo(std::string_view value) {
    const std::string v = Upper(Trim(value));
    if (v == "YES" || v == "TRUE" || v == "ON" || v == "1") return true;
    if (v == "NO" || v == "FALSE" || v == "OFF" || v == "0") return false;
    return std::nullopt;
}

// `value` arrives holding the default and stays untouched unless the text is understood, so the
// message can name it as the value in use.
void LoadSwitch(const SettingsStore& store, std::string_view key, bool& value, std::vector<std::string>& problems) {
    const std::string stored = Trim(store.get(kStoreApp, kAlerts, key, ""));
    if (stored.empty()) return;
    if (auto v = YesNo(stored)) value = *v;
    else
        problems.push_back("*** The stored alert switch " + std::string(key) + " " + QuotedValue(stored) +
                           " is not Yes or No - " + (value ? "Yes" : "No") + " is used");
}

}  // namespace

// These strings address stored values: after renaming one, a saved switch reads as missing and
// silently takes its default.
std::string_view AlertTriggerKey(AlertTrigger t) {
    switch (t) {
    case AlertTrigger::IncomingConnect: return "IncomingConnect";
    case AlertTrigger::CallerRefused: return "CallerRefused";
    case AlertTrigger::OwnCall: return "OwnCall";
    case AlertTrigger::LinkFailure: return "LinkFailure";
    }
    // Reached only by a value outside the enum, such as a cast index if the count outgrows the
    // enumerators.
    return {};
}

std::string_view AlertTriggerName(AlertTrigger t) {
    switch (t) {
    case AlertTrigger::IncomingConnect: return "Incoming connect";
    case AlertTrigger::CallerRefused: return "Caller refused";
    case AlertTrigger::OwnCall: return "Your call on a hidden pane";
    case AlertTrigger::LinkFailure: return "Link failure";
    }
    return {};
}

std::string_view AlertKindKey(AlertKind k) {
    switch (k) {
    case AlertKind::Attention: return "Attention";
    case AlertKind::Sound: return "Sound";
    case AlertKind::Notify: return "Notify";
    }
    return {};
}

std::string_view AlertKindName(AlertKind k) {
    switch (k) {
    case AlertKind::Attention: return "Ask for the window's attention";
    case AlertKind::Sound: return "Play a sound";
    case AlertKind::Notify: return "Desktop notification";
    }
    return {};
}

AlertSettings LoadAlertSettings(const SettingsStore& store) {
    AlertSettings s;
    for (std::size_t i = 0; i < kAlertTriggers; ++i)
        LoadSwitch(store, AlertTriggerKey(static_cast<AlertTrigger>(i)), s.triggers[i], s.problems);
    for (std::size_t i = 0; i < kAlertKinds; ++i)
        LoadSwitch(store, AlertKindKey(static_cast<AlertKind>(i)), s.kinds[i], s.problems);
    return s;
}

bool SaveAlertSettings(SettingsStore& store, const AlertSettings& s) {
    bool saved = true;
    // The save stands left of && so that one refused value does not keep the remaining ones from
    // being written.
    for (std::size_t i = 0; i < kAlertTriggers; ++i)
        saved = store.save(kStoreApp, kAlerts, AlertTriggerKey(static_cast<AlertTrigger>(i)), s.triggers[i] ? "Yes" : "No") && saved;
    for (std::size_t i = 0; i < kAlertKinds; ++i)
        saved = store.save(kStoreApp, kAlerts, AlertKindKey(static_cast<AlertKind>(i)), s.kinds[i] ? "Yes" : "No") && saved;
    return saved;
}

}  // namespace harbor
