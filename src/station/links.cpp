/*
 * Joins the AX.25 links to the rest of the station. Callers act on a link through the channel
 * functions, which change it and then call DrainLinks; that sends the queued frames over KISS and
 * passes the events to HandleEvent. Data goes to a file transfer first and to the channel's
 * session if the transfer does not take it, while connects and disconnects end as messages in the
 * pane. Channel 1 is the primary link, with its own messages and the mailbox; the other channels
 * share ChannelEvent. Received frames and the timer also queue output, so LinksTick drains too.
 */
#include "station/links.h"

#include <array>

#include "ax25/link.h"
#include "core/callsign.h"
#include "station/console_output.h"
#include "station/file_transfer.h"
#include "station/keyboard.h"
#include "station/kiss_port.h"
#include "station/panes.h"
#include "station/personal_mailbox.h"
#include "station/station.h"

namespace harbor {

namespace {

bool IsMailboxLink(const Station& st, const Link& link) {
    return st.mailbox.MailboxEnabled && !st.mailbox.MailboxCallsign.empty() &&
           SameCall(link.LocalCall(), st.mailbox.MailboxCallsign);
}

std::string PrimaryEndMessage(LinkEnd why, const std::string& call) {
    switch (why) {
    case LinkEnd::Refused: return "*** Connection refused by " + call;
    case LinkEnd::NoResponse: return "*** No response from " + call;
    case LinkEnd::Released:
    case LinkEnd::PeerDisconnected: return "*** Disconnected from " + call;
    case LinkEnd::DroppedByPeer: return "*** Disconnected by " + call;
    case LinkEnd::ReleaseTimeout: return "*** Disconnected from " + call + " - no UA/DM received";
    case LinkEnd::LinkFailure: return "*** Link failure - no acknowledgement from " + call;
    }
    return {};
}

void PrimaryEvent(Station& st, const Link& link, const LinkEvent& e) {
    const std::string& call = link.RemoteCall();
    switch (e.kind) {
    case LinkEvent::Kind::Connected:
        UpdateChannel1Connection(st);
        // Only a call the station accepted can start the mailbox. A link the operator opened stays
        // a converse link even under the mailbox callsign.
        if (e.accepted && IsMailboxLink(st, link)) {
            // The dialogue tells the operator and greets the caller.
            StartMailboxSession(st);
            break;
        }
        if (!e.accepted) {
            // The operator's next line is for the station, even after Ctrl+C
            // while the SABM was out.
            ResetLocalCommandMode(st);
            st.panes.ChannelCommandMode[1] = false;
        }
        PrintToChannel(st, 1, "\r\n*** Connected to " + call + "\r\n");
        if (st.panes.ActiveChannel == 1) ShowChannelStatus(st);
        break;
    case LinkEvent::Kind::Disconnected:
        UpdateChannel1Connection(st);
        PrintToChannel(st, 1, "\r\n" + PrimaryEndMessage(e.end, call) + "\r\n");
        if (e.unsent > 0) PrintToChannel(st, 1, "*** " + std::to_string(e.unsent) + " characters not sent\r\n");
        PrintToChannel(st, 1, "\r\ncmd:");
        if (st.panes.ActiveChannel == 1) ShowChannelStatus(st);
        break;
    default:
        break;
    }
}

void ChannelEvent(Station& st, int n, const Link& link, const LinkEvent& e) {
    const std::string& call = link.RemoteCall();
    switch (e.kind) {
    case LinkEvent::Kind::Connected:
        UpdateMultiChannelConnection(st, n);
        RestoreChannelConverseMode(st, n);
        AddReceivedTextToChannel(st, n, "*** Connected to " + call + "\r\n");
        if (st.panes.ActiveChannel == n) ShowChannelStatus(st);
        break;
    case LinkEvent::Kind::Disconnected:
        UpdateMultiChannelConnection(st, n);
        // Released by our own DISC: the operator asked for it, no prompt.
        AddReceivedTextToChannel(st, n, PrimaryEndMessage(e.end, call) + "\r\n");
        if (e.unsent > 0) AddReceivedTextToChannel(st, n, "*** " + std::to_string(e.unsent) + " characters not sent\r\n");
        if (e.end != LinkEnd::Released) AddReceivedTextToChannel(st, n, "cmd:");
        if (st.panes.ActiveChannel == n) ShowChannelStatus(st);
        break;
    default:
        break;
    }
}

void HandleEvent(Station& st, int n, const Link& link, const LinkEvent& e) {
    auto& session = st.sessions[static_cast<std::size_t>(n)];
    switch (e.kind) {
    case LinkEvent::Kind::Data:
        // A file transfer takes the link's fields before anything else does.
        if (TransferTakesData(st, n, e.pid, e.info)) return;
        if (session) session->onData(st, n, e.pid, e.info);
        return;
    case LinkEvent::Kind::WindowOpen:
        TransferWindowOpen(st, n);
        if (session) session->onWindowOpen(st, n);
        return;
    case LinkEvent::Kind::Disconnected:
        // The transfer and the session hear of the lost link before the pane shows the disconnect
        // message and the prompt.
        TransferLinkDown(st, n);
        if (session) session->onLinkDown(st, n);
        break;
    case LinkEvent::Kind::Connected:
        break;
    }
    if (n == 1) PrimaryEvent(st, link, e);
    else ChannelEvent(st, n, link, e);
}

}  // namespace

void ConverseSession::onData(Station& st, int channel, std::uint8_t pid, ByteView info) {
    // Fields with another protocol identifier are neither shown nor logged.
    if (pid != kPidNoLayer3 && pid != kPidEscape) return;
    std::string text = ReceivedTextForDisplay(info);
    LogSession(st, channel, text);
    AddReceivedTextToChannel(st, channel, text, st.links[channel].RemoteCall());
}

void LogSession(Station& st, int n, std::string_view text) {
    // An empty folder turns logging off.
    if (st.SessionLogFolder.empty() || n < 1 || n > kChannelCount || text.empty()) return;
    const std::string call = st.links[n].RemoteCall();
    // The call becomes part of the file name, so text that is not a valid callsign must not get
    // that far.
    if (!IsValidCallsign(call)) return;
    const std::string path = st.SessionLogFolder + "/" + call + "-" + st.io.clock.isoDate() + ".log";
    // The append comes first in the test, so writing is tried again for each text even after a
    // failure; the flag only silences the message.
    if (st.io.files.append(path, text) || st.SessionLogFailed) return;
    // Said once, not at every line.
    st.SessionLogFailed = true;
    PrintConverse(st, "*** Session log cannot be written: " + path + ": " + st.io.files.lastError() + "\r\n");
}

Link& ChannelLink(Station& st, int n) { return st.links[n]; }

const Link& ChannelLink(const Station& st, int n) { return st.links[n]; }

// Looks at channel 1 alone. It can still be true while that link is disconnecting, so code about
// to send also has to test Disconnecting().
bool SessionActive(const Station& st) { return st.links[1].Connected(); }

// The result says whether the attempt began, not whether the station answered; that arrives later
// as a Connected event.
bool ConnectChannel(Station& st, int n, std::string_view remote, const std::vector<std::string>& path) {
    if (n < 1 || n > kChannelCount) return false;
    bool started = st.links[n].connect(st.Now(), remote, st.StationCallsign, path);
    DrainLinks(st);
    return started;
}

void DisconnectChannel(Station& st, int n) {
    if (n < 1 || n > kChannelCount) return;
    st.links[n].disconnect(st.Now());
    DrainLinks(st);
}

void CancelChannel(Station& st, int n) {
    if (n < 1 || n > kChannelCount) return;
    // No drain here: whatever the link queues on cancel waits for the next DrainLinks, so callers
    // print their own message.
    st.links[n].cancel();
}

void SendChannelText(Station& st, int n, std::string_view text) {
    if (n < 1 || n > kChannelCount) return;
    // Text held back during a file transfer is neither logged nor sent by this call.
    if (HoldTextDuringTransfer(st, n, text)) return;
    // The log gets full line ends while the link gets the text unchanged: "hi\r" is logged as
    // "hi\r\n" and sent as "hi\r".
    if (st.links[n].Connected() && !st.links[n].Disconnecting()) LogSession(st, n, ReplaceAll(text, "\r", "\r\n"));
    st.links[n].send(st.Now(), text);
    DrainLinks(st);
}

void ResetAllLinks(Station& st) {
    for (int n = 1; n <= kChannelCount; ++n) {
        // Transfers and sessions are told before the reset, while the link still has its state.
        if (st.links[n].InUse()) {
            TransferLinkDown(st, n);
            if (auto& session = st.sessions[static_cast<std::size_t>(n)]) session->onLinkDown(st, n);
        }
        st.links[n].reset();
        // Frames and events left in the queues are thrown away, so nothing more is sent and no
        // disconnect message is printed. A caller that wants either must see to it before or after
        // this call.
        st.links[n].takeFrames();
        st.links[n].takeEvents();
    }
    UpdateChannel1Connection(st);
    for (int n = 2; n <= kChannelCount; ++n) UpdateMultiChannelConnection(st, n);
}

void DrainLinks(Station& st) {
    // Handling an event can queue more output on this or another link, so the passes repeat until
    // one finds nothing. The limit of 64 stops links that keep feeding each other; what is left
    // stays queued for the next drain.
    for (int guard = 0; guard < 64; ++guard) {
        bool any = false;
        for (int n = 1; n <= kChannelCount; ++n) {
            Link& link = st.links[n];
            if (!link.hasOutput()) continue;
            any = true;
            // Frames already queued leave before the events are handled, so a reply made by a
            // handler goes out after them.
            for (const auto& frame : link.takeFrames()) SendKissAx25(st, frame);
            for (const auto& e : link.takeEvents()) HandleEvent(st, n, link, e);
        }
        if (!any) return;
    }
}

bool EndLinksWithTransport(Station& st, std::string_view why, bool disc) {
    const bool primaryInUse = st.links[1].InUse();
    // The notes are built first because the reset below clears the links they describe. The array
    // is indexed by channel number, leaving slot 0 unused, and an empty note marks a link that was
    // not in use.
    std::array<std::string, kChannelCount + 1> notes;
    for (int n = 1; n <= kChannelCount; ++n) {
        const Link& link = st.links[n];
        if (!link.InUse()) continue;
        std::string& note = notes[static_cast<std::size_t>(n)];
        note = n == 1 ? "\r\n*** " + std::string(why) + "\r\n*** Link to " + link.RemoteCall() + " ended\r\n"
                      : "*** " + std::string(why) + " - link to " + link.RemoteCall() + " ended\r\n";
        if (link.unsent() > 0) note += "*** " + std::to_string(link.unsent()) + " characters not sent\r\n";
    }
    if (disc) {
        // The far stations hear that the links end while the TNC can still carry it.
        for (int n = 1; n <= kChannelCount; ++n)
            if (st.links[n].Connected() && !st.links[n].Disconnecting()) st.links[n].disconnect(st.Now());
        // The DISC frames must go out here, since ResetAllLinks discards what is still queued.
        DrainLinks(st);
    }
    ResetAllLinks(st);
    for (int n = 1; n <= kChannelCount; ++n) {
        const std::string& note = notes[static_cast<std::size_t>(n)];
        if (note.empty()) continue;
        if (n == 1) PrintToChannel(st, 1, note + "\r\ncmd:");
        else AddReceivedTextToChannel(st, n, note);
    }
    // Whether the primary link was in use on entry; after the reset the link itself could no
    // longer tell.
    return primaryInUse;
}

int LinksInUse(const Station& st) {
    int n = 0;
    for (int k = 1; k <= kChannelCount; ++k) n += st.links[k].InUse() ? 1 : 0;
    return n;
}

std::size_t ReleaseAllLinks(Station& st) {
    std::size_t unsent = 0;
    for (int n = 1; n <= kChannelCount; ++n) {
        Link& link = st.links[n];
        // Counted before the link is released: 40 characters waiting on channel 1 and 10 on
        // channel 3 return 50.
        unsent += link.unsent();
        if (link.Connecting()) link.cancel();
        else link.disconnect(st.Now());
    }
    // Sends the disconnect frames but does not wait for the far stations; LinksInUse shows how
    // many links are still in use.
    DrainLinks(st);
    return unsent;
}

void LinksTick(Station& st) {
    for (int n = 1; n <= kChannelCount; ++n) st.links[n].tick(st.Now());
    DrainLinks(st);
}

}  // namespace harbor
