/*
 * Turns station events into alerts for the front end and watches received text for the operator's
 * own call. An own-call hit goes out through RaiseAlert like other events. The settings it
 * consults are held in the station, filled from the store at setup and replaced whole by
 * SetAlertSettings.
 */
#include "station/tools/alerts.h"

#include <utility>

#include "core/callsign.h"
#include "core/text.h"
#include "station/console/console_output.h"
#include "station/station.h"

namespace harbor {

namespace {

bool CallCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

void RaiseAlert(Station& st, AlertTrigger trigger, int channel, std::string_view call, std::string text) {
    // Looked up at each event, so a changed setting counts from the next one.
    if (!st.alerts.settings.on(trigger) || !st.alerts.onAlert) return;
    Alert a;
    a.trigger = trigger;
    a.channel = channel;
    a.call = std::string(call);
    a.text = std::move(text);
    a.kinds = st.alerts.settings.kinds;
    st.alerts.onAlert(a);
}

std::size_t FindCallWord(std::string_view text, std::string_view call, std::size_t after) {
    if (call.empty() || text.size() < call.size()) return std::string_view::npos;
    // A match needs no letter or digit on either side: W1AW is found in "de W1AW-7" but not in
    // "KW1AWX".
    for (std::size_t i = 0; i + call.size() <= text.size(); ++i) {
        if (i > 0 && CallCharacter(text[i - 1])) continue;
        const std::size_t end = i + call.size();
        // Skips a call that ended in the earlier part. With "de W1" before and "AW hi" new, W1AW
        // ends at 7, past 5, and counts now.
        if (end <= after) continue;
        if (end < text.size() && CallCharacter(text[end])) continue;
        bool same = true;
        for (std::size_t k = 0; k < call.size() && same; ++k) same = UpperAscii(text[i + k]) == UpperAscii(call[k]);
        if (same) return i;
    }
    return std::string_view::npos;
}

void AlertOnOwnCall(Station& st, int ch, std::string_view before, std::string_view text, std::string_view from) {
    if (from.empty() || !st.alerts.settings.on(AlertTrigger::OwnCall)) return;
    // Until the station has a callsign, the one in the entry stands in.
    const std::string& mine = st.StationCallsign.empty() ? st.entries.callsign : st.StationCallsign;
    if (!IsValidCallsign(mine)) return;
    // A call cut between two frames counts once, in the frame that completes it.
    const std::string line = std::string(before) + std::string(text);
    const std::string base = BaseCall(NormalCall(mine));
    if (FindCallWord(line, base, before.size()) == std::string_view::npos) return;
    RaiseAlert(st, AlertTrigger::OwnCall, ch, from,
               std::string(from) + " mentioned " + base + " on channel " + std::to_string(ch));
}

void LoadAlertSetup(Station& st) {
    st.alerts.settings = LoadAlertSettings(st.io.store);
    // The exchange empties the list while it is read, so no problem stays behind in the settings.
    for (const auto& problem : std::exchange(st.alerts.settings.problems, {})) PrintConverse(st, problem + "\r\n");
}

bool SetAlertSettings(Station& st, const AlertSettings& s) {
    st.alerts.settings = s;
    st.alerts.settings.problems.clear();
    return SaveAlertSettings(st.io.store, st.alerts.settings);
}

}  // namespace harbor
