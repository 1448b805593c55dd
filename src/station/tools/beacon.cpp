#include "station/tools/beacon.h"

#include <algorithm>
#include <charconv>

#include "ax25/ax25_codec.h"
#include "core/elapsed.h"
#include "station/transport/kiss_port.h"
#include "station/station.h"

namespace harbor {

namespace {

void PutShifted(Bytes& frame, std::size_t offset, std::string_view text) {
    std::string padded = std::string(text.substr(0, std::min<std::size_t>(6, text.size()))) + "      ";
    for (std::size_t i = 0; i < 6; ++i)
        frame[offset + i] = static_cast<std::uint8_t>(static_cast<unsigned char>(padded[i]) << 1);
}

// A whole number of minutes from 1 to the 16-bit limit, or nothing.
std::optional<int> ParseInterval(std::string_view text) {
    std::string t = Trim(text);
    int value = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    if (t.empty() || ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
    if (value < 1 || value > kMaxBeaconMinutes) return std::nullopt;
    return value;
}

}  // namespace

std::string BeaconText(std::string_view stationCallsign) {
    std::string c = Upper(stationCallsign);
    std::string b = c.substr(0, c.find('-'));
    return b + " Packet Terminal\r" + "Connect: " + c + "\r" +
           "If Not Available Connect to HARBOR-11 Packet Mail Server to leave a packet mail or text message\r" +
           "If you connect but I don't answer Please leave a Packet Mail here or a text message at :" + b +
           "-3\r";
}

Bytes BuildBeaconFrame(std::string_view stationCallsign) {
    std::string c = Upper(stationCallsign);
    for (unsigned char ch : c)
        if (ch > 127) return {};
    std::string info = ReplaceAll(BeaconText(c), "\r", "\r\n");
    Bytes frame(16 + info.size(), 0);
    PutShifted(frame, 0, "CQ");
    frame[6] = 0x60;
    PutShifted(frame, 7, std::string_view(c).substr(0, c.find('-')));
    frame[13] = static_cast<std::uint8_t>((CallSsid(c) & 15) * 2 | 0x61);
    frame[14] = kCtlUi;
    frame[15] = kPidNoLayer3;
    std::copy(info.begin(), info.end(), frame.begin() + 16);
    return frame;
}

void CmdBeaconToggleClick(Station& st) {
    auto& b = st.beacon;
    auto& button = st.io.controls.button(ButtonId::Beacon);
    if (b.BeaconOn) {
        b.BeaconOn = false;
        button.setCaption("Beacon OFF");
        return;
    }
    auto minutes = ParseInterval(st.entries.beaconInterval);
    if (!minutes) {
        st.io.messages.show("Set the beacon interval in whole minutes, from 1 to " +
                                std::to_string(kMaxBeaconMinutes) + ".",
                            kAppTitle, BoxIcon::Warning);
        return;
    }
    b.BeaconOn = true;
    b.BeaconIntervalMinutes = *minutes;
    float last = st.Now() - static_cast<float>(b.BeaconIntervalMinutes * 60);
    // Kept as a time of day so the midnight rule of the check applies.
    if (last < 0.0f) last += kSecondsPerDay;
    b.BeaconLastTime = last;
    button.setCaption("Beacon ON");
}

void ResetBeaconTimer(Station& st) {
    if (st.beacon.BeaconOn) st.beacon.BeaconLastTime = st.Now();
}

void BeaconCheck(Station& st) {
    auto& b = st.beacon;
    if (!b.BeaconOn) return;
    float now = st.Now();
    if (ElapsedSeconds(b.BeaconLastTime, now) >= static_cast<float>(b.BeaconIntervalMinutes * 60)) {
        SendBeacon(st);
        b.BeaconLastTime = now;
    }
}

std::optional<float> BeaconDeadline(const Station& st) {
    const auto& b = st.beacon;
    if (!b.BeaconOn) return std::nullopt;
    const float interval = static_cast<float>(b.BeaconIntervalMinutes * 60);
    return std::max(0.0f, interval - ElapsedSeconds(b.BeaconLastTime, st.Now()));
}

void SendBeacon(Station& st) {
    if (st.StationCallsign.empty()) return;
    Bytes frame = BuildBeaconFrame(st.StationCallsign);
    if (!frame.empty()) SendKissAx25(st, frame);
}

}  // namespace harbor
