// "Alerts" in the per-user store: which events call the operator, and how.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace harbor {

class SettingsStore;

enum class AlertTrigger : std::size_t { IncomingConnect, CallerRefused, OwnCall, LinkFailure };
inline constexpr std::size_t kAlertTriggers = 4;
// What a window does with an alert; the console prints every one.
enum class AlertKind : std::size_t { Attention, Sound, Notify };
inline constexpr std::size_t kAlertKinds = 3;

// The store's key, and a few words for a person (the dialog, a notification's title).
std::string_view AlertTriggerKey(AlertTrigger t);
std::string_view AlertTriggerName(AlertTrigger t);
std::string_view AlertKindKey(AlertKind k);
std::string_view AlertKindName(AlertKind k);

// Every trigger on; the window's attention and a desktop notification on,
// the sound off: a radio shack is often a shared room at night.
struct AlertSettings {
    std::array<bool, kAlertTriggers> triggers{true, true, true, true};
    std::array<bool, kAlertKinds> kinds{true, false, true};
    std::vector<std::string> problems;

    bool on(AlertTrigger t) const { return triggers[static_cast<std::size_t>(t)]; }
    bool on(AlertKind k) const { return kinds[static_cast<std::size_t>(k)]; }
    void set(AlertTrigger t, bool v) { triggers[static_cast<std::size_t>(t)] = v; }
    void set(AlertKind k, bool v) { kinds[static_cast<std::size_t>(k)] = v; }
};

// "Yes" or "No" per key; a missing value gives its default in silence, one
// that is neither gives its default and a line in problems.
AlertSettings LoadAlertSettings(const SettingsStore& store);
// False when the store refused a value.
bool SaveAlertSettings(SettingsStore& store, const AlertSettings& s);

}  // namespace harbor
