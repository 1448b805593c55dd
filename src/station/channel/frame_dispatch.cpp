#include "station/channel/frame_dispatch.h"

#include <string>

#include "ax25/link_frames.h"
#include "ax25/xid.h"
#include "core/callsign.h"
#include "core/station_text.h"
#include "ax25/monitor_detail.h"
#include "station/console/console_output.h"
#include "station/channel/links.h"
#include "station/channel/panes.h"
#include "station/station.h"
#include "station/tools/heard_list.h"

namespace harbor {

namespace {

// A heard frame's information field as the station's text: UTF-8, or its
// bytes in the fallback code page.
void AppendInfoText(std::string& line, const Station& st, ByteView info) {
    AppendFrameText(line, AsText(info), st.text.fallback);
}

std::string Prefix(const ReceivedFrame& f) {
    std::string line;
    line.reserve(f.source.size() + f.destination.size() + 280);
    line.append(f.source).append(" > ").append(f.destination).append(" ");
    return line;
}

// An S frame's control field as one number: modulo 128 its second byte is
// the high half, as the field's bits are numbered.
std::string SupervisoryHex(const ReceivedFrame& f, Modulus modulus) {
    const bool both = modulus.extended() && f.bytes.size() > f.k + 1;
    return HexNoPad(both ? static_cast<unsigned>(f.bytes[f.k + 1]) << 8 | f.control : f.control);
}

bool IsMailboxCall(const Station& st, const std::string& call) {
    return st.mailbox.MailboxEnabled && !st.mailbox.MailboxCallsign.empty() &&
           SameCall(call, st.mailbox.MailboxCallsign);
}

bool AddressedToUs(const Station& st, const std::string& destination) {
    return SameCall(destination, st.StationCallsign) || IsMailboxCall(st, destination);
}

void Refuse(Station& st, const ReceivedFrame& f, int port) { st.ports.sink(port).sendFrame(DmReplyTo(f)); }

// A station that still holds a link we no longer have (our TNC went away
// meanwhile) polls us: a DM ends its link now rather than after all its retries.
void RefusePollWithoutLink(Station& st, const ReceivedFrame& f, int port) {
    if (f.polledCommand() && AddressedToUs(st, f.destination) && IsValidCallsign(f.source)) Refuse(st, f, port);
}

// With AnswerOnFreeChannels, a caller to the station's call while channel 1
// is up gets the lowest channel without a link; the mailbox answers on
// channel 1 only.
Channel* FreeChannelFor(Station& st, const ReceivedFrame& f) {
    if (!st.linkSettings.answerOnFreeChannels || IsMailboxCall(st, f.destination) ||
        !SameCall(f.destination, st.StationCallsign))
        return nullptr;
    for (Channel& c : st.channels)
        if (!c.role.takesCalls && !c.link.InUse()) return &c;
    return nullptr;
}

// A call to us takes the primary connection; a second caller while it is
// busy is refused, or taken on a free channel when the operator wants that.
void Accept(Station& st, Channel& c, const ReceivedFrame& f, int port) {
    c.port = port;
    c.link.accept(st.Now(), f);
}

void HandleSabm(Station& st, const ReceivedFrame& f, int n, int port) {
    if (n >= 1) {
        st.channels[n].link.accept(st.Now(), f);
        return;
    }
    if (!AddressedToUs(st, f.destination)) return;
    // A caller whose address is no callsign is not taken: its call would
    // reach the screen and the status line as it came.
    if (!IsValidCallsign(f.source)) return;
    for (Channel& c : st.channels) {
        if (!c.role.takesCalls) continue;
        // A link that is up, or going down, keeps its station. A connect
        // attempt of ours gives way: the caller is on the air now, and the
        // pane says whom the link is with.
        if (c.link.Connected()) {
            if (Channel* free = FreeChannelFor(st, f)) {
                Accept(st, *free, f, port);
                // Answered now: the dispatch drains channel 1 and the frame's own link only.
                DrainLinks(st);
                return;
            }
            Refuse(st, f, port);
            if (st.refusedCallers.refused(f.source, st.Now())) {
                const std::string why = f.source + " called and was refused: channel " + std::to_string(c.number) + " is busy";
                PrintToChannel(st, c.number, "*** " + why + "\r\n");
                PrintMonitor(st, "*** " + why);
                RaiseAlert(st, AlertTrigger::CallerRefused, c.number, f.source, why);
            }
            return;
        }
        const std::string attempt = c.link.Connecting() ? c.link.RemoteCall() : std::string();
        c.link.reset();
        if (!attempt.empty())
            PrintToChannel(st, c.number,
                           "\r\n*** Connect attempt to " + attempt + " given up: " + f.source + " called\r\n");
        Accept(st, c, f, port);
        return;
    }
}

void HandleUFrame(Station& st, const ReceivedFrame& f, int n, int port) {
    const float now = st.Now();
    switch (ClassifyControl(f.control)) {
    case FrameKind::SABM: HandleSabm(st, f, n, port); break;
    case FrameKind::SABME:
        // With version 2.2 it is taken as SABM is, modulo 128.
        if (st.linkSettings.version22) HandleSabm(st, f, n, port);
        // Interop: an AX.25 2.2 peer (Dire Wolf) tries SABME first and falls
        // back to SABM at once on DM; unanswered it waits several timeouts.
        else if (AddressedToUs(st, f.destination)) Refuse(st, f, port);
        break;
    case FrameKind::FRMR:
        if (n >= 1) st.channels[n].link.onFrmr(now, f);
        break;
    case FrameKind::DISC:
        if (n >= 1) st.channels[n].link.onDisc(now, f);
        else if (AddressedToUs(st, f.destination)) Refuse(st, f, port);
        break;
    case FrameKind::UA:
        if (n >= 1) st.channels[n].link.onUa(now, f);
        break;
    case FrameKind::DM:
        if (n >= 1) st.channels[n].link.onDm(now, f);
        break;
    case FrameKind::XID:
        // Interop: an AX.25 2.2 station (aioax25) opens with XID and waits for
        // an answer; AX.25 2.0's answer to a command it lacks makes it fall
        // back to SABM at once. A link keeps going.
        if (n >= 1) st.channels[n].link.onXid(now, f);
        else if (!f.command() || !AddressedToUs(st, f.destination)) break;
        else if (st.linkSettings.version22)
            st.ports.sink(port).sendFrame(XidReplyTo(f, EncodeXid(st.channels[1].link.offeredXid())));
        else Refuse(st, f, port);
        break;
    default: break;
    }
}

void HandleIFrame(Station& st, const ReceivedFrame& f, int n, int port) {
    // A modulo-128 link's I frames have a second control byte before the PID.
    ByteView info = n >= 1 && st.channels[n].link.extended() ? f.sequenced(true).info : f.info();
    // The primary connection's frames and those of no link are shown;
    // the other channels' frames are theirs alone.
    if (n <= 1 && !info.empty() && !st.MonitorDetail) {
        std::string line = Prefix(f);
        AppendInfoText(line.append("[I] "), st, info);
        PrintMonitorFrame(st, port, line);
    }
    if (!f.arrived()) return;
    if (n >= 1) {
        st.channels[n].link.onIFrame(st.Now(), f);
        return;
    }
    // A station we hold no link with gets a poll answered and nothing more:
    // its text, outside any link, would read as the partner's in a pane, and
    // each resend would show again. The monitor has shown it.
    RefusePollWithoutLink(st, f, port);
}

}  // namespace

void Ax25ProcessFrame(Station& st, const ReceivedFrame& f) {
    const int port = f.port;
    const std::uint8_t c = f.control;
    st.heard.hear(f.source, HeardPath(f), st.Now(), port);
    // Cheap when no link is in use, so pure listening stays fast. A frame
    // still on its way through digipeaters is not for a link yet: heard
    // directly and again repeated, it would count twice.
    const int n = f.arrived() ? FindChannelByCalls(st.channels, f.source, f.destination, port) : 0;
    // A frame does not say its modulus: one of our links knows it, another
    // station's frame is read as modulo 8.
    const Modulus modulus = n >= 1 && st.channels[n].link.extended() ? kModulo128 : kModulo8;
    if (st.MonitorDetail)
        for (const auto& line : DetailLines(f, false, st.Now(), {st.text.fallback, st.text.send}, modulus))
            PrintMonitorFrame(st, port, line);

    if (IsIFrame(c)) {
        HandleIFrame(st, f, n, port);
    } else if (IsSFrame(c)) {
        if (n <= 1 && !st.MonitorDetail) PrintMonitorFrame(st, port, Prefix(f) + "[S] &H" + SupervisoryHex(f, modulus));
        if (n >= 1) st.channels[n].link.onSFrame(st.Now(), f);
        else if (f.arrived()) RefusePollWithoutLink(st, f, port);
    } else if (c != kCtlUi) {
        if (f.arrived()) HandleUFrame(st, f, n, port);
    } else if (!f.info().empty() && !st.MonitorDetail) {
        ByteView info = f.info();
        std::string line = Prefix(f);
        AppendInfoText(line.append("[UI] "), st, info);
        PrintMonitorFrame(st, port, line);
    }
    if (n >= 1 || st.channels[1].link.hasOutput()) DrainLinks(st);
}

void Ax25ProcessFrame(Station& st, ByteView frame, int port) {
    if (auto f = DecodeFrame(frame, port)) Ax25ProcessFrame(st, *f);
}

}  // namespace harbor
