/*
 * Connects to a station picked from the heard list, retracing the digipeaters its last frame came
 * through. ConnectHeardStation first checks the call, the ports and existing links, then takes the
 * port and path from the heard row, finds a free channel, shows its pane and starts the link. A
 * refusal is said in the pane and returns 0.
 */
#include "station/tools/heard_connect.h"

#include "ax25/address_line.h"
#include "ax25/link.h"
#include "core/callsign.h"
#include "core/text.h"
#include "station/channel/links.h"
#include "station/channel/pane_port.h"
#include "station/channel/panes.h"
#include "station/console/console_output.h"
#include "station/station.h"
#include "station/transport/serial_link.h"
#include "station/tools/heard_list.h"

namespace harbor {

namespace {

// The newest row of the call; on `port` unless that is 0.
const HeardStation* HeardRow(const Station& st, std::string_view call, int port) {
    // The list is kept newest first, so the first match is the latest.
    for (const auto& s : st.heard.stations())
        if (SameCall(s.call, call) && (port == 0 || s.port == port)) return &s;
    return nullptr;
}

}  // namespace

int FreeConnectChannel(const Station& st) {
    const int shown = st.panes.ActiveChannel == 0 ? 1 : st.panes.ActiveChannel;
    if (!ChannelLink(st, shown).InUse()) return shown;
    // Channel 1 is left out of the loop and tried after it, as the last choice.
    for (int n = 2; n <= kChannelCount; ++n)
        if (!ChannelLink(st, n).InUse()) return n;
    return ChannelLink(st, 1).InUse() ? 0 : 1;
}

std::vector<std::string> PathBack(std::string_view heardPath) {
    std::vector<std::string> back;
    std::size_t at = 0;
    // The last address ends at the text's end, which puts at one past the size and stops the loop.
    while (at <= heardPath.size() && !heardPath.empty()) {
        const std::size_t comma = std::min(heardPath.find(',', at), heardPath.size());
        std::string_view address = heardPath.substr(at, comma - at);
        if (address.ends_with('*')) {
            address.remove_suffix(1);
            // One bad repeated address drops the whole path, since a path with a gap would not
            // lead back.
            if (!IsValidCallsign(address)) return {};
            // Each repeater goes in front of the earlier ones: "D1*,D2*,D3" gives D2, D1, and D3
            // is left out as it had not repeated the frame.
            back.insert(back.begin(), NormalCall(address));
        }
        at = comma + 1;
    }
    // A path too long for a frame is dropped, not cut short.
    if (back.size() > kMaxDigipeaters) return {};
    return back;
}

int ConnectHeardStation(Station& st, std::string_view picked, int port) {
    const std::string call = Canon(picked);
    if (!IsValidCallsign(call)) {
        PrintConverse(st, "*** Invalid callsign: " + call + "\r\n");
        return 0;
    }
    if (st.ports.openCount() == 0 || PlainTextTerminal(st)) {
        PrintConverse(st, "*** Open TCP or Serial first\r\n");
        return 0;
    }
    if (st.StationCallsign.empty()) {
        PrintConverse(st, "*** Set your callsign first\r\n");
        return 0;
    }
    for (const Channel& c : st.channels) {
        if (!c.link.InUse() || !SameCall(c.link.RemoteCall(), call)) continue;
        // A second link with the same calls would take the first one's frames.
        SelectPane(st, c.number);
        PrintConverse(st, "*** " + c.link.RemoteCall() + " is already on channel " + std::to_string(c.number) + "\r\n");
        return 0;
    }
    // No row means the call was not heard on that port: it is then called without digipeaters, on
    // port 1 if none was given.
    const HeardStation* row = HeardRow(st, call, port);
    // The way back is the one it was heard by, on the radio it was heard on.
    if (port == 0) port = row ? row->port : 1;
    if (auto refused = ConnectPortRefusal(st, port)) {
        PrintConverse(st, "*** " + *refused + ": " + call + " is not called\r\n");
        return 0;
    }
    // Looked for after the other checks, so those refusals come before any switch to a new
    // channel's pane.
    const int n = FreeConnectChannel(st);
    if (n == 0) {
        PrintConverse(st, "*** No free channel to connect to " + call + ": channels 1 to 5 are in use\r\n");
        return 0;
    }
    // Taken before SelectPane changes the active channel, because the notice names the channel
    // that was in use. From the monitor, shown is 1, so a connect on channel 1 does not say it is
    // in use.
    const int shown = st.panes.ActiveChannel == 0 ? 1 : st.panes.ActiveChannel;
    if (n != st.panes.ActiveChannel) SelectPane(st, n);
    const std::vector<std::string> path = row ? PathBack(row->path) : std::vector<std::string>{};
    const std::string remote = NormalCall(call);
    std::string notice = "\r\n*** ";
    if (n != shown) notice += "Channel " + std::to_string(shown) + " is in use: ";
    notice += (n != shown ? "connecting to " : "Connecting to ") + AddressPathText({remote, path});
    notice += OnPortText(st, port);
    if (n != shown) notice += " on channel " + std::to_string(n);
    PrintConverse(st, notice + "...\r\n");
    ConnectChannel(st, n, remote, path, port);
    return n;
}

}  // namespace harbor
