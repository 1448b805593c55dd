/*
 * Carries output between the five links, their TNC ports and what consumes their data. Operator
 * actions, typed text and timer ticks act on a link, which queues frames and events; DrainLinks
 * then sends the frames to the channel's port and hands the events to HandleEvent. Received data
 * is offered to the file transfer first and then to the channel's session, while connects and
 * disconnects become pane notices, alerts and status changes. Whatever resets a link must end its
 * transfer and session first, because both still need the link's remote call and the channel's
 * state.
 */
#include "station/channel/links.h"

#include <algorithm>
#include <array>

#include "ax25/link.h"
#include "core/callsign.h"
#include "core/send_text.h"
#include "setup/store_settings.h"
#include "station/console/console_output.h"
#include "station/channel/file_transfer.h"
#include "station/console/keyboard.h"
#include "station/channel/pane_port.h"
#include "station/channel/panes.h"
#include "station/channel/personal_mailbox.h"
#include "station/station.h"
#include "station/tools/alerts.h"
#include "station/tools/address_book_script.h"

namespace harbor {

namespace {

bool IsMailboxLink(const Station& st, const Link& link) {
    return st.mailbox.MailboxEnabled && !st.mailbox.MailboxCallsign.empty() &&
           SameCall(link.LocalCall(), st.mailbox.MailboxCallsign);
}

// Each text begins with the four characters "*** "; the link failure alert in ChannelEvent cuts
// them off with substr(4), so a new text needs the same start.
std::string EndMessage(LinkEnd why, const std::string& call) {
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

// Connect and end notices go to the channel's own pane, shown or not.
void ChannelEvent(Station& st, Channel& c, const LinkEvent& e) {
    const int n = c.number;
    const std::string& call = c.link.RemoteCall();
    // In the terminal's own colour on every channel: a station's line that
    // reads "*** Disconnected from ..." must not pass for one of these.
    auto notice = [&](const std::string& text) { PrintToChannel(st, n, text); };
    switch (e.kind) {
    case LinkEvent::Kind::Connected:
        UpdateChannelConnection(st, n);
        if (e.accepted)
            RaiseAlert(st, AlertTrigger::IncomingConnect, n, call,
                       call + " connected" + (c.role.mailbox && IsMailboxLink(st, c.link) ? " to the mailbox" : "") +
                           " on channel " + std::to_string(n));
        // The early return skips the pane notice, the return to converse mode and StatusFollows,
        // since the mailbox dialogue does its own telling here.
        if (e.accepted && c.role.mailbox && IsMailboxLink(st, c.link)) {
            // The dialogue tells the operator, greets the caller and sets the status.
            StartMailboxSession(st);
            return;
        }
        // The operator's next line is for the station, even after Ctrl+C
        // while the SABM was out.
        if (!e.accepted || !c.role.takesCalls) RestoreChannelConverseMode(st, n);
        notice(c.role.promptedNotices ? "\r\n*** Connected to " + call + "\r\n" : "*** Connected to " + call + "\r\n");
        break;
    case LinkEvent::Kind::Disconnected:
        UpdateChannelConnection(st, n);
        notice((c.role.promptedNotices ? "\r\n" : "") + EndMessage(e.end, call) + "\r\n");
        // With N0CALL on channel 3 the pane reads "*** Link failure - no acknowledgement from
        // N0CALL" and the alert reads "Link failure - no acknowledgement from N0CALL on channel
        // 3".
        if (e.end == LinkEnd::LinkFailure)
            RaiseAlert(st, AlertTrigger::LinkFailure, n, call, EndMessage(e.end, call).substr(4) + " on channel " + std::to_string(n));
        // The link counts bytes: in UTF-8 a character not sent may count up to four.
        if (e.unsent > 0) notice("*** " + std::to_string(e.unsent) + " characters not sent\r\n");
        // Released by the operator's own DISC on channels 2..5: no prompt.
        if (c.role.promptedNotices) notice("\r\ncmd:");
        else if (e.end != LinkEnd::Released) notice("cmd:");
        break;
    default:
        return;
    }
    StatusFollows(st, n);
}

// The link is down: its transfer and session end, and the next link on this
// channel is an ordinary one again.
void EndSessions(Station& st, Channel& c) {
    // The last character of a station cut short is still its own.
    ShowHeldStationText(st, c);
    // Must come before the session is replaced: ending the transfer flushes its last events, and
    // station text among them is passed to c.session->onData.
    TransferLinkDown(st, c.number);
    BookScriptLinkDown(st, c.number);
    c.session->onLinkDown(st, c);
    // A mailbox dialogue must not outlive its caller, so the next link starts with plain converse
    // text unless a mailbox connect swaps the session again.
    c.session = std::make_unique<ConverseSession>();
    c.status.clear();
    // A DISC postponed until a cancel was acknowledged belongs to this link; left set, it would
    // release the next one on the channel.
    c.releaseWhenSent = false;
}

// A transfer sees the link's fields first, then the channel's session.
void HandleEvent(Station& st, Channel& c, const LinkEvent& e) {
    const int n = c.number;
    switch (e.kind) {
    case LinkEvent::Kind::Data:
        if (TransferTakesData(st, n, e.pid, e.info)) return;
        c.session->onData(st, c, e.pid, e.info);
        return;
    case LinkEvent::Kind::WindowOpen:
        // The transfer goes first: it may refill the link, or send the DISC that waited for a
        // cancel to go out, before the session is told that the link has room.
        TransferWindowOpen(st, n);
        c.session->onWindowOpen(st, c);
        return;

    case LinkEvent::Kind::Disconnected:
        // Done ahead of ChannelEvent so that the station's last characters and the transfer's
        // closing messages stand in the pane above the disconnect notice.
        EndSessions(st, c);
        break;
    case LinkEvent::Kind::Connected:
        break;
    }
    ChannelEvent(st, c, e);
    // The script starts after the connect has been announced, or after the mailbox session has
    // been set up.
    if (e.kind == LinkEvent::Kind::Connected) BookScriptLinkUp(st, n);
}

}  // namespace

void ConverseSession::onData(Station& st, Channel& c, std::uint8_t pid, ByteView info) {
    // Fields with any other PID are dropped without being logged or shown.
    if (pid != kPidNoLayer3 && pid != kPidEscape) return;
    // The log keeps the station's bytes; the pane shows its characters.
    if (!st.SessionLogFolder.empty()) LogSession(st, c.number, ReceivedTextForDisplay(info));
    const std::string text = c.received.feed(AsText(info), st.text.fallback, st.Now());
    // Empty when the field held no more than the start of a UTF-8 character; the joiner keeps
    // those bytes until the next field, the link's end or the timeout in LinksTick.
    if (text.empty()) return;
    AddReceivedTextToChannel(st, c.number, ReceivedTextForDisplay(AsBytes(text)), c.link.RemoteCall());
    BookScriptReceived(st, c.number, text);
}

// Gives up waiting for the rest of a cut character and shows what is held, read with the fallback
// charset. The link must still know its remote call, so this runs before a reset.
void ShowHeldStationText(Station& st, Channel& c) {
    if (!c.received.holding()) return;
    const std::string text = c.received.flush(st.text.fallback);
    AddReceivedTextToChannel(st, c.number, ReceivedTextForDisplay(AsBytes(text)), c.link.RemoteCall());
    BookScriptReceived(st, c.number, text);
}

void LogSession(Station& st, int n, std::string_view text) {
    if (st.SessionLogFolder.empty() || n < 1 || n > kChannelCount || text.empty()) return;
    const std::string call = st.channels[n].link.RemoteCall();
    // The call becomes part of the file name, so a remote call that is no valid callsign gets no
    // log.
    if (!IsValidCallsign(call)) return;
    const std::string path = st.SessionLogFolder + "/" + call + "-" + st.io.clock.isoDate() + ".log";
    // The append is tried for every text, even after a failure; SessionLogFailed silences just the
    // notice, so logging resumes by itself once the file can be written.
    if (st.io.files.append(path, text) || st.SessionLogFailed) return;
    // Said once, not at every line.
    st.SessionLogFailed = true;
    PrintConverse(st, "*** Session log cannot be written: " + path + ": " + st.io.files.lastError() + "\r\n");
}

Link& ChannelLink(Station& st, int n) { return st.channels[n].link; }

const Link& ChannelLink(const Station& st, int n) { return st.channels[n].link; }

bool SessionActive(const Station& st) { return st.channels[1].link.Connected(); }

// Port 0 stands for the pane's own port. The result is the link's answer to the connect request,
// not news that the far station has accepted; that arrives later as a Connected event.
bool ConnectChannel(Station& st, int n, std::string_view remote, const std::vector<std::string>& path, int port) {
    if (n < 1 || n > kChannelCount) return false;
    if (port == 0) port = PanePort(st, n);
    if (auto refused = ConnectPortRefusal(st, port)) {
        PrintToChannel(st, n, "*** " + *refused + "\r\n");
        return false;
    }
    Channel& c = st.channels[n];
    // A link that is up keeps the port it was made on.
    if (!c.link.InUse()) c.port = port;
    bool started = st.channels[n].link.connect(st.Now(), remote, st.StationCallsign, path);
    DrainLinks(st);
    StatusFollows(st, n);
    return started;
}

void DisconnectChannel(Station& st, int n) {
    if (n < 1 || n > kChannelCount) return;
    st.channels[n].link.disconnect(st.Now());
    DrainLinks(st);
    StatusFollows(st, n);
}

// Unlike DisconnectChannel this does not drain, so anything the cancel queues waits for the next
// DrainLinks.
void CancelChannel(Station& st, int n) {
    if (n < 1 || n > kChannelCount) return;
    st.channels[n].link.cancel();
    StatusFollows(st, n);
}

bool SendChannelText(Station& st, int n, std::string_view typed) {
    if (n < 1 || n > kChannelCount) return false;
    // One character that the send charset lacks refuses the whole text, so no part of a line goes
    // out.
    const SendBytes encoded = EncodeForSend(typed, st.text.send);
    if (encoded.refused) {
        PrintToChannel(st, n, RefusedNotice(st, *encoded.refused, "not sent") + "\r\n");
        return false;
    }
    const std::string& text = encoded.bytes;
    // The text is held already encoded, as the transfer's Flush later gives it to the link
    // unchanged. Held text counts as accepted, hence true.
    if (HoldTextDuringTransfer(st, n, text)) return true;
    Link& link = st.channels[n].link;
    if (link.Connected() && !link.Disconnecting()) LogSession(st, n, ReplaceAll(text, "\r", "\r\n"));
    link.send(st.Now(), text, SendTextCut(st));
    // Typed text alone waits for the rest of its batch; anything else that
    // drains the links meanwhile sends it too.
    if (st.InputBatches > 0) st.DrainWanted = true;
    else DrainLinks(st);
    return true;
}

TextCut SendTextCut(const Station& st) {
    return st.text.send == SendCharset::Utf8 ? TextCut::Utf8 : TextCut::AnyByte;
}

// Ends a link locally. EndSessions runs before the reset because it reads the remote call and may
// queue transfer fields. The frames and events left are then taken and thrown away: nothing more
// goes on the air, and no late Disconnected event ends the sessions twice.
void ResetLink(Station& st, Channel& c) {
    if (c.link.InUse()) EndSessions(st, c);
    c.link.reset();
    c.link.takeFrames();
    c.link.takeEvents();
    UpdateChannelConnection(st, c.number);
}

void ResetAllLinks(Station& st) {
    for (Channel& c : st.channels) ResetLink(st, c);
}

InputBatch::InputBatch(Station& st) : st_(st) { ++st_.InputBatches; }

// Batches nest, and the last one to end drains: with two open the count goes 2, 1, 0 and the links
// are drained at 0, if text asked for it. A second call on the same batch does nothing, which
// keeps the count right.
void InputBatch::end() {
    if (ended_) return;
    ended_ = true;
    if (--st_.InputBatches == 0 && st_.DrainWanted) DrainLinks(st_);
}

void DrainLinks(Station& st) {
    st.DrainWanted = false;
    // Handling one channel's events can queue output on any link, so passes repeat until one finds
    // nothing. The limit of 64 keeps links that go on feeding each other from holding the program
    // here; what remains goes out with the next drain.
    for (int guard = 0; guard < 64; ++guard) {
        bool any = false;
        for (Channel& c : st.channels) {
            // The call stands left of the || on purpose: the other way round, a channel after the
            // first busy one would not have its deliveries counted in this pass.
            any = TransferDelivered(st, c.number) || any;
            if (!c.link.hasOutput()) continue;
            any = true;
            FrameSink& out = st.ports.sink(c.port);
            // Frames leave before the events are handled, since a handler may call DrainLinks
            // again through DisconnectChannel and its newer frames must follow these.
            for (const auto& frame : c.link.takeFrames()) out.sendFrame(frame);
            for (const auto& e : c.link.takeEvents()) HandleEvent(st, c, e);
        }
        if (!any) return;
    }
}

// Ends the links on one port, with a DISC first if asked. Returns whether the shown channel had a
// link there, so the caller knows that its pane already carries the reason.
bool EndLinksWithTransport(Station& st, std::string_view why, bool disc, int port) {
    const int shown = st.panes.ActiveChannel;
    const bool shownTold =
        ChannelTable::Valid(shown) && st.channels[shown].link.InUse() && st.channels[shown].port == port;
    // Indexed by channel number, so entry 0 stays empty. The notes are written before anything is
    // released, while the remote calls and unsent counts can still be read.
    std::array<std::string, kChannelCount + 1> notes;
    for (const Channel& c : st.channels) {
        if (!c.link.InUse() || c.port != port) continue;
        std::string& note = notes[static_cast<std::size_t>(c.number)];
        note = c.role.promptedNotices
                   ? "\r\n*** " + std::string(why) + "\r\n*** Link to " + c.link.RemoteCall() + " ended\r\n"
                   : "*** " + std::string(why) + " - link to " + c.link.RemoteCall() + " ended\r\n";
        if (c.link.unsent() > 0) note += "*** " + std::to_string(c.link.unsent()) + " characters not sent\r\n";
    }
    if (disc) {
        // The far stations hear that the links end while the TNC can still carry it.
        for (Channel& c : st.channels)
            if (c.port == port && c.link.Connected() && !c.link.Disconnecting()) c.link.disconnect(st.Now());
        // Needed before the resets below, which discard frames not yet taken and would lose the
        // DISCs.
        DrainLinks(st);
    }
    for (Channel& c : st.channels)
        if (c.port == port) ResetLink(st, c);
    // Printed after the resets, so each note follows the last text of the transfer and session it
    // ended.
    for (const Channel& c : st.channels) {
        const std::string& note = notes[static_cast<std::size_t>(c.number)];
        if (note.empty()) continue;
        PrintToChannel(st, c.number, c.role.promptedNotices ? note + "\r\ncmd:" : note);
    }
    return shownTold;
}

int LinksInUse(const Station& st) {
    int n = 0;
    for (const Channel& c : st.channels) n += c.link.InUse() ? 1 : 0;
    return n;
}

// Returns the bytes still unsent on all links, added up before each is released. An attempt still
// connecting is cancelled, as there is no link yet to disconnect.
std::size_t ReleaseAllLinks(Station& st) {
    std::size_t unsent = 0;
    for (Channel& c : st.channels) {
        unsent += c.link.unsent();
        if (c.link.Connecting()) c.link.cancel();
        else c.link.disconnect(st.Now());
    }
    DrainLinks(st);
    return unsent;
}

void LinksTick(Station& st) {
    for (Channel& c : st.channels) c.link.tick(st.Now());
    // Drained before the check below, so that data still waiting in a link can complete a held
    // character before it is shown as it stands.
    DrainLinks(st);
    for (Channel& c : st.channels)
        if (c.received.due(st.Now())) ShowHeldStationText(st, c);
}

// The nearest time at which LinksTick has work, or nothing when no link or held character waits:
// deadlines of 3.0 and 1.5 give 1.5. A new timer in LinksTick must be added here too.
std::optional<float> LinksDeadline(const Station& st) {
    std::optional<float> soonest;
    auto sooner = [&](std::optional<float> d) {
        if (d && (!soonest || *d < *soonest)) soonest = d;
    };
    for (const Channel& c : st.channels) {
        sooner(c.link.nextDeadline(st.Now()));
        sooner(c.received.deadline(st.Now()));
    }
    return soonest;
}

// The outcome completes the sentence, as "not sent" does in SendChannelText; the caller adds the
// line end.
std::string RefusedNotice(const Station& st, char32_t refused, std::string_view outcome) {
    return "*** " + RefusedCharacter(refused) + " cannot be sent in " + std::string(SendCharsetName(st.text.send)) +
           ": " + std::string(outcome) + " (UTF-8 can: /charset send utf-8, or Text in the TNC settings)";
}

// The settings are stored as given and clamped on their way into each link's policy. Without a
// pacLen, each channel keeps its policy's own lengths. The block size reaches just those channels
// whose transfer exists, so InitFileTransfers has to come first for it to take effect.
void ApplyLinkSettings(Station& st, const LinkSettings& settings) {
    const int most = settings.version22 ? kMaxMaxFrameExtended : kMaxMaxFrame;
    st.linkSettings = settings;
    for (Channel& c : st.channels) {
        LinkPolicy p = c.number == 1 ? PrimaryLinkPolicy() : ChannelLinkPolicy();
        p.version = settings.version22 ? LinkVersion::V22 : LinkVersion::V20;
        p.maxFrame = std::clamp(settings.maxFrame, kMinMaxFrame, most);
        if (settings.pacLen) p.pacLen = p.fieldLen = static_cast<std::size_t>(std::clamp(*settings.pacLen, kMinPacLen, kMaxPacLen));
        c.link.setPolicy(p);
        if (c.transfer) c.transfer->setBlockSize(static_cast<std::size_t>(std::clamp(settings.yappBlockSize, kMinYappBlock, kMaxYappBlock)));
    }
}

// The settings are in force even when saving fails; the result tells of the saving alone.
bool SetLinkSettings(Station& st, const LinkSettings& settings) {
    ApplyLinkSettings(st, settings);
    return SaveLinkSettings(st.io.store, st.linkSettings);
}

}  // namespace harbor
