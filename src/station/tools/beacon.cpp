/*
 * Builds the beacon frame and sends it on the chosen TNC ports each time the interval has run out.
 * The toggle reads the interval and sets the last-sent time, the link timer's check compares that
 * time with the clock, and SendBeacon picks the text and builds the frame. All of them share the
 * station's beacon state, which LoadBeaconSetup fills from the store.
 */
#include "station/tools/beacon.h"

#include <algorithm>
#include <charconv>

#include "ax25/ax25_codec.h"
#include "core/elapsed.h"
#include "setup/operator_settings.h"
#include "station/channel/links.h"
#include "station/console/console_output.h"
#include "station/tools/unproto.h"
#include "station/station.h"

namespace harbor {

namespace {

// A whole number of minutes from 1 to the 16-bit limit, or nothing.
std::optional<int> ParseInterval(std::string_view text) {
    // The number must fill the whole trimmed text: "10" gives 10, while "10m", "0" and "547" give
    // nothing.
    std::string t = Trim(text);
    int value = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    if (t.empty() || ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
    if (value < 1 || value > kMaxBeaconMinutes) return std::nullopt;
    return value;
}

void SendOnBeaconPorts(Station& st, const Bytes& frame) {
    // An empty frame means the callsign could not be encoded.
    if (frame.empty()) return;
    // A port named that does not exist or is closed takes nothing.
    for (int port : st.beacon.Ports) st.ports.sink(port).sendFrame(frame);
}

}  // namespace

bool SetBeaconPorts(Station& st, const std::vector<int>& ports) {
    st.beacon.Ports = ports;
    return SaveBeaconPorts(st.io.store, ports);
}

std::string BeaconText(std::string_view stationCallsign) {
    std::string c = Upper(stationCallsign);
    // Without a dash, find gives npos and substr keeps the whole call. W1AW-5 gives W1AW here,
    // while the Connect line keeps the SSID.
    std::string b = c.substr(0, c.find('-'));
    return b + " Packet Terminal\r" + "Connect: " + c + "\r" +
           "If Not Available Connect to HARBOR-11 Packet Mail Server to leave a packet mail or text message\r" +
           "If you connect but I don't answer Please leave a Packet Mail here or a text message at :" + b +
           "-3\r";
}

Bytes BuildBeaconFrame(std::string_view stationCallsign) {
    return BuildBeaconFrame(stationCallsign, BeaconText(stationCallsign), "CQ", {});
}

// Expects lines ended by a bare CR, since each CR becomes CR LF: a text that already had CR LF
// would go out with two LFs.
Bytes BuildBeaconFrame(std::string_view stationCallsign, std::string_view text, std::string_view destination,
                       const std::vector<std::string>& path) {
    // Both C bits 0, as the standard beacon has always gone out.
    return BuildUiFrame(Upper(stationCallsign), AddressPath{std::string(destination), path},
                        ReplaceAll(text, "\r", "\r\n"), false);
}

void LoadBeaconSetup(Station& st) {
    BeaconSettings b = LoadBeaconSettings(st.io.store, st.text.send);
    st.beacon.Text = std::move(b.text);
    st.beacon.Destination = std::move(b.destination);
    st.beacon.Path = std::move(b.path);
    // Adds its own problems to b.problems, so it has to run before the loop that prints them.
    st.beacon.Ports = LoadBeaconPorts(st.io.store, b.problems);
    for (const auto& problem : b.problems) PrintConverse(st, problem + "\r\n");
}

void CmdBeaconToggleClick(Station& st) {
    auto& b = st.beacon;
    if (b.BeaconOn) {
        b.BeaconOn = false;
        SetShown(st, ShownValue::Beacon, "Beacon OFF");
        return;
    }
    // Read only when switching on; a bad interval leaves the beacon off and the old interval in
    // place.
    auto minutes = ParseInterval(st.entries.beaconInterval);
    if (!minutes) {
        st.io.messages.show("Set the beacon interval in whole minutes, from 1 to " +
                                std::to_string(kMaxBeaconMinutes) + ".",
                            kAppTitle, BoxIcon::Warning);
        return;
    }
    b.BeaconOn = true;
    // Switched on, a text that cannot go is said again.
    b.RefusedText.clear();
    b.BeaconIntervalMinutes = *minutes;
    // Sets the last beacon one full interval back, so the next check sends at once. With 10
    // minutes at 100 seconds past midnight, 100 - 600 = -500 becomes 85900, which is 600 seconds
    // ago across midnight.
    float last = st.Now() - static_cast<float>(b.BeaconIntervalMinutes * 60);
    // Kept as a time of day so the midnight rule of the check applies.
    if (last < 0.0f) last += kSecondsPerDay;
    b.BeaconLastTime = last;
    SetShown(st, ShownValue::Beacon, "Beacon ON");
}

void ResetBeaconTimer(Station& st) {
    // Starts the interval over. While the beacon is off nothing needs moving, since switching on
    // sets the time itself.
    if (st.beacon.BeaconOn) st.beacon.BeaconLastTime = st.Now();
}

void BeaconCheck(Station& st) {
    auto& b = st.beacon;
    if (!b.BeaconOn) return;
    float now = st.Now();
    if (ElapsedSeconds(b.BeaconLastTime, now) >= static_cast<float>(b.BeaconIntervalMinutes * 60)) {
        SendBeacon(st);
        // Moved on even when SendBeacon sent nothing, so a refused text is tried again after an
        // interval and not at every tick.
        b.BeaconLastTime = now;
    }
}

std::optional<float> BeaconDeadline(const Station& st) {
    const auto& b = st.beacon;
    if (!b.BeaconOn) return std::nullopt;
    const float interval = static_cast<float>(b.BeaconIntervalMinutes * 60);
    // An overdue beacon gives 0, never a negative wait.
    return std::max(0.0f, interval - ElapsedSeconds(b.BeaconLastTime, st.Now()));
}

void SendBeacon(Station& st) {
    if (st.StationCallsign.empty()) return;
    auto& b = st.beacon;
    if (b.Text.empty()) {
        SendOnBeaconPorts(st, BuildBeaconFrame(st.StationCallsign));
        return;
    }
    // Encoded first, because the limit is on bytes in the send charset and not on characters.
    const SendBytes info = BeaconInfo(b.Text, st.text.send);
    std::string problem;
    if (info.refused)
        problem = RefusedNotice(st, *info.refused, "the beacon is not sent");
    else if (info.bytes.size() > kMaxBeaconInfo)
        problem = "*** The beacon text is too long for one frame (" + std::to_string(info.bytes.size()) + " of " +
                  std::to_string(kMaxBeaconInfo) + " bytes in " + std::string(SendCharsetName(st.text.send)) +
                  "): the beacon is not sent";
    if (!problem.empty()) {
        // Said once for a text and charset, not at every interval.
        std::string said = std::string(SendCharsetName(st.text.send)) + "\n" + b.Text;
        // The charset is part of the remembered key, so the same text is reported again after a
        // change of charset.
        if (said != b.RefusedText) PrintConverse(st, problem + "\r\n");
        b.RefusedText = std::move(said);
        return;
    }
    // A text that can go clears the memory, so a later refusal of the same text is said again.
    b.RefusedText.clear();
    SendOnBeaconPorts(st, BuildUiFrame(Upper(st.StationCallsign), AddressPath{b.Destination, b.Path}, info.bytes, false));
}

}  // namespace harbor
