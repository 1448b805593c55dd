#include "ax25/frame_dispatch.h"

#include <string>

#include "ax25/ax25_codec.h"
#include "ax25/primary_data.h"
#include "ax25/primary_link.h"
#include "channels/channel_receive.h"
#include "console/console_output.h"
#include "station/station.h"

namespace harbor {

namespace {

std::string Prefix(const std::string& source, const std::string& destination) {
    std::string line;
    line.reserve(source.size() + destination.size() + 280);
    line.append(source).append(" > ").append(destination).append(" ");
    return line;
}

void HandleIFrame(Station& st, ByteView frame, std::size_t k, int n, const std::string& source,
                  const std::string& destination) {
    std::uint8_t c = frame[k];
    // Needs a PID and at least one information byte.
    if (frame.size() < k + 3) return;
    // Skips the control byte and the PID.
    ByteView info = frame.subspan(k + 2);
    std::string line = Prefix(source, destination);
    line.append("[I] ").append(reinterpret_cast<const char*>(info.data()), info.size());
    PrintMonitor(st, line);

    // Both tests end here; the cheap one first keeps pure listening fast.
    if (!st.primary.SessionActive) return;
    std::string own = PrimaryOwnCall(st);
    // Our own frame heard back, for instance from a digipeater, is not received text.
    if (SameCall(source, own)) return;
    if (SameCall(source, PrimaryRemoteCall(st)) && SameCall(destination, own)) {
        PrimaryReceiveIFrame(st, frame, c, k, n);
        return;
    }
    // Not the primary link's traffic: still shown as received when it is addressed to the
    // station's base call, whatever the SSID, and its PID is one of the two below.
    if (BaseCall(destination) != BaseCall(st.StationCallsign)) return;
    std::uint8_t pid = frame[k + 1];
    if (pid != kPidNoLayer3 && pid != kPidEscape) return;
    PrintReceived(st, ReceivedTextForDisplay(info));
}

void HandleSFrame(Station& st, ByteView frame, std::size_t k, const std::string& source,
                  const std::string& destination) {
    std::uint8_t c = frame[k];
    // Shown before any test, so the monitor also lists the S frames of other stations.
    PrintMonitor(st, Prefix(source, destination) + "[S] &H" + HexNoPad(c));
    if (!st.primary.SessionActive) return;
    if (SameCall(source, PrimaryOwnCall(st))) return;
    if (!SameCall(source, PrimaryRemoteCall(st))) return;
    // The frame's N(R) is handled before a poll is answered below. Kinds without a case of their
    // own still get that answer.
    switch (ClassifyControl(c)) {
    case FrameKind::RR:
    case FrameKind::RNR: HandleRR_KISS(st, c, frame); break;
    case FrameKind::REJ: PrimaryHandleRej(st, frame, c); break;
    default: break;
    }
    // Interop: Dire Wolf polls with RR P = 1 when T1 runs out and drops the
    // link after ten unanswered polls.
    if (IsPolledCommand(frame, c)) SendRR_KISS(st, true, true);
}

}  // namespace

void Ax25ProcessFrame(Station& st, ByteView frame) {
    // A malformed address field drops the frame here, before the monitor sees it.
    auto control = WalkAddresses(frame);
    if (!control) return;
    std::size_t k = *control;
    std::uint8_t c = frame[k];
    std::string source = Ax25DecodeCall(frame, 7);
    std::string destination = Ax25DecodeCall(frame, 0);
    int n = FindChannelByCalls(st.channels, source, destination);

    if (n >= 2 && IsIFrame(c)) {
        ChannelReceiveIFrame(st, n, frame, k);
        return;
    }
    if (n >= 2 && IsSFrame(c)) {
        // Of a channel's S frames only RR is passed on; the others end here and do not reach the
        // primary link.
        if (ClassifyControl(c) == FrameKind::RR) ChannelReceiveRR(st, n, c);
        return;
    }
    if (IsIFrame(c)) {
        HandleIFrame(st, frame, k, n, source, destination);
    } else if (IsSFrame(c)) {
        HandleSFrame(st, frame, k, source, destination);
    } else if (c != kCtlUi) {
        // UI is kept out by the test above, so this gets the remaining unnumbered frames, such as
        // SABM, UA, DISC and DM.
        HandleControlFrame(st, c, frame);
    } else if (frame.size() > k + 2) {
        ByteView info = frame.subspan(k + 2);
        std::string line = Prefix(source, destination);
        line.append("[UI] ").append(reinterpret_cast<const char*>(info.data()), info.size());
        PrintMonitor(st, line);
    }
}

}  // namespace harbor
