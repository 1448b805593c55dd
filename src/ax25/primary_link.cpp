/*
 * Makes, answers and ends the primary AX.25 connection. HandleControlFrame sorts received SABM,
 * SABME, DISC, UA and DM frames to handlers, which check the calls before they touch the session.
 * PrimaryConnect and PrimarySendDisc start our own side, and two timeout checks repeat the SABM or
 * DISC until an answer comes or the tries run out. The state is shared through st.primary:
 * PrimaryHeader holds the two calls as sent, remote first, and ConnectPending, SessionActive and
 * DisconnectPending tell the phase.
 */
#include "ax25/primary_link.h"

#include <algorithm>
#include <string>

#include "ax25/ax25_codec.h"
#include "channels/channel_receive.h"
#include "channels/panes.h"
#include "console/console_output.h"
#include "console/keyboard.h"
#include "core/elapsed.h"
#include "kiss/kiss_transport.h"
#include "mailbox/personal_mailbox.h"
#include "station/station.h"

namespace harbor {

namespace {

// Both ends count from 0 after a SABM and its UA, so old numbers, queued text and the text kept
// for resending go together; leftovers would be sent into the new connection.
void ClearTransferState(Station& st) {
    auto& p = st.primary;
    p.NsLocal = p.NrLocal = p.LastAckNr = 0;
    p.Outstanding = 0;
    p.PrimaryWindow = 1;
    p.PrimarySendQueue.clear();
    p.PrimaryLastSent.clear();
    p.PrimaryIFrameTime = 0.0f;
    p.PrimaryIFrameTries = 0;
    YappClearAckState(st.yapp);
}

void ClearConnectAndDisconnect(PrimarySession& p) {
    p.ConnectPending = false;
    p.PrimaryConnectTries = 0;
    p.PrimaryConnectTime = 0.0f;
    p.DisconnectPending = false;
    p.PrimaryDisconnectTries = 0;
    p.PrimaryDisconnectTime = 0.0f;
}

void EndWithMessage(Station& st, const std::string& message) {
    PrimaryReset(st);
    PrintConverse(st, "\r\n" + message + "\r\n");
    PrintConverse(st, "\r\ncmd:");
    SetStatus(st, "Ready");
}

bool IsMailboxCall(const Station& st, const std::string& destination) {
    return st.mailbox.MailboxEnabled && !st.mailbox.MailboxCallsign.empty() &&
           SameCall(destination, st.mailbox.MailboxCallsign);
}

void AcceptSabm(Station& st, ByteView frame, bool mailbox, const std::string& source) {
    auto& p = st.primary;
    p.PersonalMailboxSession = mailbox;
    if (mailbox) {
        st.mailbox.PersonalMailboxState = 0;
        st.mailbox.MailboxMessageText.clear();
    }
    // The caller's addresses are swapped: its source becomes the destination of our frames. Bytes
    // 7 to 13 thus hold the call that was dialled, station or mailbox, which PrimaryOwnCall reads
    // later.
    std::copy(frame.begin() + 7, frame.begin() + 14, p.PrimaryHeader.begin());
    std::copy(frame.begin(), frame.begin() + 7, p.PrimaryHeader.begin() + 7);
    p.RemoteCallsign = source;
    p.SessionActive = true;
    UpdateChannel1Connection(st);
    ClearConnectAndDisconnect(p);
    ClearTransferState(st);
    st.yapp.YappMode = 0;

    // The UA goes out before the greeting, and the counters are already zero, so the mailbox's
    // first text follows the acceptance.
    Ax25ReplyUa(st, frame);
    if (mailbox) {
        PrintConverse(st, "\r\n*** Personal Mailbox connection from " + p.RemoteCallsign + "\r\n");
        SetStatus(st, "Personal Mailbox: " + p.RemoteCallsign);
        MailboxSendGreeting(st);
    } else {
        PrintConverse(st, "\r\n*** Connected to " + p.RemoteCallsign + "\r\n");
        SetStatus(st, "Connected to " + p.RemoteCallsign);
    }
}

void HandleSabm(Station& st, ByteView frame, const std::string& source, const std::string& destination) {
    bool mailbox;
    if (SameCall(destination, st.StationCallsign)) mailbox = false;
    else if (IsMailboxCall(st, destination)) mailbox = true;
    else return;
    // A repeated SABM from the connected station is accepted again and restarts the link from
    // zero; another station gets a DM.
    if (st.primary.SessionActive && !SameCall(source, st.primary.RemoteCallsign)) {
        Ax25ReplyDm(st, frame);
        return;
    }
    AcceptSabm(st, frame, mailbox, source);
}

void HandleDisc(Station& st, ByteView frame, const std::string& source, const std::string& destination) {
    int n = FindChannelByCalls(st.channels, source, destination);
    // Channels 2 and up look after their own links; 0 (no match) and 1 both go on to the primary
    // session.
    if (n >= 2) {
        ChannelHandleDisc(st, n, frame);
        return;
    }
    if (!SameCall(destination, PrimaryOwnCall(st))) return;
    if (!st.primary.SessionActive) {
        Ax25ReplyDm(st, frame);
        return;
    }
    if (!SameCall(source, st.primary.RemoteCallsign)) return;
    Ax25ReplyUa(st, frame);
    std::string call = st.primary.RemoteCallsign;
    EndWithMessage(st, "*** Disconnected from " + call);
}

void HandleDm(Station& st, const std::string& source, const std::string& destination) {
    auto& p = st.primary;
    if (!SameCall(destination, st.StationCallsign)) return;
    if (!Trim(p.RemoteCallsign).empty() && !SameCall(source, p.RemoteCallsign)) return;
    std::string message;
    // DisconnectPending comes first because SessionActive is still true while a DISC waits for its
    // answer.
    if (p.DisconnectPending) message = "*** Disconnected from ";
    else if (p.ConnectPending) message = "*** Connection refused by ";
    else if (p.SessionActive) message = "*** Disconnected by ";
    else return;
    EndWithMessage(st, message + p.RemoteCallsign);
}

}  // namespace

std::string PrimaryOwnCall(const Station& st) { return Ax25DecodeCall(st.primary.PrimaryHeader, 7); }

std::string PrimaryRemoteCall(const Station& st) { return Ax25DecodeCall(st.primary.PrimaryHeader, 0); }

// Two addresses of 7 bytes end at 14; one digipeater moves the control byte to 21. ViaEnabled must
// not change between building a frame and storing its control byte.
std::size_t PrimaryControlOffset(const Station& st) { return st.input.ViaEnabled ? 21 : 14; }

void Ax25InsertVia(const Station& st, Bytes& frame) {
    if (st.input.ViaEnabled) InsertVia(frame, st.input.ViaCallsign);
}

Bytes PrimaryFrameHeader(const Station& st, bool command, std::size_t extra) {
    const bool via = st.input.ViaEnabled;
    // Room for the addresses, the control byte and extra bytes after it: a PID and five characters
    // of text make extra 6, so 21 bytes direct or 28 via a digipeater. The control byte is left
    // for the caller to fill in.
    Bytes frame((via ? 22 : 15) + extra, 0);
    std::copy(st.primary.PrimaryHeader.begin(), st.primary.PrimaryHeader.end(), frame.begin());
    if (command) {
        frame[6] = static_cast<std::uint8_t>((frame[6] & 0xFE) | 0x80);
        frame[13] &= 0x7E;
    } else {
        frame[6] &= 0x7E;
        frame[13] = static_cast<std::uint8_t>((frame[13] & 0xFE) | 0x80);
    }
    // Bit 0 marks the last address, which is the source only when no digipeater follows.
    if (!via) frame[13] |= 0x01;
    Ax25InsertVia(st, frame);
    return frame;
}

void PrimaryInitialise(Station& st) {
    auto& p = st.primary;
    p = PrimarySession{};
    st.yapp = YappState{};
    YappResetState(st.yapp);
    KissResetBuffer(st.kiss);
}

void PrimaryConnect(Station& st) {
    auto& p = st.primary;
    if (st.StationCallsign.empty()) {
        PrintConverse(st, "*** Set your callsign first\r\n");
    } else if (p.RemoteCallsign.empty()) {
        PrintConverse(st, "*** No remote callsign - type C <callsign>\r\n");
    } else if (p.SessionActive) {
        PrintConverse(st, "*** Already connected\r\n");
    } else {
        p.PrimaryConnectTries = 0;
        p.ConnectPending = true;
        PrimarySendSabm(st);
    }
}

void PrimarySendSabm(Station& st) {
    auto& p = st.primary;
    const bool via = st.input.ViaEnabled;
    Bytes frame(via ? 22 : 15, 0);
    Ax25EncodeCall(p.RemoteCallsign, frame, 0);
    Ax25EncodeCall(st.StationCallsign, frame, 7);
    frame[6] = static_cast<std::uint8_t>((frame[6] | 0x80) & 0xFE);
    frame[13] = static_cast<std::uint8_t>((frame[13] & 0x7F) | 0x01);
    Ax25InsertVia(st, frame);
    frame[via ? 21 : 14] = kCtlSabm;
    // Kept for later frames; PrimaryFrameHeader sets the C bits and end mark again, so only the
    // calls need to be right here.
    std::copy(frame.begin(), frame.begin() + 14, p.PrimaryHeader.begin());
    SendKissAx25(st, frame);
    p.PrimaryConnectTime = st.Now();
    SetStatus(st, "Connecting to " + p.RemoteCallsign + "...");
}

void PrimaryCheckConnectTimeout(Station& st) {
    auto& p = st.primary;
    if (p.SessionActive) {
        p.ConnectPending = false;
        return;
    }
    const bool via = st.input.ViaEnabled;
    float limit = via ? kSabmIntervalVia : kSabmInterval;
    int maxTries = via ? kSabmRetriesVia : kSabmRetries;
    if (ElapsedSeconds(p.PrimaryConnectTime, st.Now()) < limit) return;
    ++p.PrimaryConnectTries;
    // The SABM from PrimaryConnect is not counted, so a limit of 3 would allow four in all: tries
    // 1 to 3 send again and the fourth timeout gives up.
    if (p.PrimaryConnectTries > maxTries) {
        // Copied because RemoteCallsign is cleared before the message is printed; after that a new
        // connect needs a callsign again.
        std::string call = p.RemoteCallsign;
        p.ConnectPending = false;
        p.PrimaryConnectTries = 0;
        p.PrimaryConnectTime = 0.0f;
        p.RemoteCallsign.clear();
        SetStatus(st, "Ready");
        PrintConverse(st, "\r\n*** No response from " + call + "\r\n");
        PrintConverse(st, "\r\ncmd:");
    } else {
        PrimarySendSabm(st);
    }
}

void PrimarySendDisc(Station& st) {
    auto& p = st.primary;
    if (!p.SessionActive) return;
    Bytes frame = PrimaryFrameHeader(st, true, 0);
    frame[PrimaryControlOffset(st)] = kCtlDisc;
    // SessionActive stays set while the DISC waits for its answer; meanwhile this flag keeps new
    // text from being queued or sent. The try count is left alone, since the timeout check calls
    // this method again for each repeat.
    p.DisconnectPending = true;
    p.ConnectPending = false;
    p.PrimaryDisconnectTime = st.Now();
    SendKissAx25(st, frame);
}

void PrimaryCheckDisconnectTimeout(Station& st) {
    auto& p = st.primary;
    if (!p.SessionActive) {
        p.DisconnectPending = false;
        return;
    }
    if (ElapsedSeconds(p.PrimaryDisconnectTime, st.Now()) < kDiscInterval) return;
    ++p.PrimaryDisconnectTries;
    if (p.PrimaryDisconnectTries > kDiscRetries) {
        std::string call = p.RemoteCallsign;
        EndWithMessage(st, "*** Disconnected from " + call + " - no UA/DM received");
    } else {
        PrimarySendDisc(st);
    }
}

void HandleControlFrame(Station& st, std::uint8_t c, ByteView frame) {
    std::string source = Ax25DecodeCall(frame, 7);
    std::string destination = Ax25DecodeCall(frame, 0);
    // The mask removes the P/F bit, so 0x3F and 0x2F both reach the SABM case.
    switch (c & 0xEF) {
    case 0x2F: HandleSabm(st, frame, source, destination); break;
    case 0x6F:
        // Interop: an AX.25 2.2 peer (Dire Wolf) tries SABME first and falls
        // back to SABM at once on DM; unanswered it waits several timeouts.
        if (SameCall(destination, st.StationCallsign) || IsMailboxCall(st, destination)) Ax25ReplyDm(st, frame);
        break;
    case 0x43: HandleDisc(st, frame, source, destination); break;
    case 0x63: {
        int n = FindChannelByCalls(st.channels, source, destination);
        if (n >= 2) ChannelHandleUa(st, n, frame);
        else PrimaryHandleUa(st, frame);
        break;
    }
    case 0x0F: HandleDm(st, source, destination); break;
    default: break;
    }
}

void PrimaryHandleUa(Station& st, ByteView frame) {
    auto& p = st.primary;
    std::string source = Ax25DecodeCall(frame, 7);
    std::string destination = Ax25DecodeCall(frame, 0);
    // In a mailbox session our own call is the mailbox's, so the UA for our DISC is matched
    // against the call in the header, not the station's.
    std::string expected = (p.SessionActive || p.DisconnectPending || p.ConnectPending) ? PrimaryOwnCall(st)
                                                                                        : st.StationCallsign;
    if (Trim(expected).empty()) expected = st.StationCallsign;
    if (!SameCall(destination, expected)) return;
    if (!Trim(p.RemoteCallsign).empty() && !SameCall(source, p.RemoteCallsign)) return;

    if (p.DisconnectPending) {
        std::string call = p.RemoteCallsign;
        EndWithMessage(st, "*** Disconnected from " + call);
    } else if (p.ConnectPending) {
        ClearConnectAndDisconnect(p);
        p.SessionActive = true;
        UpdateChannel1Connection(st);
        ResetLocalCommandMode(st);
        ClearTransferState(st);
        PrintConverse(st, "\r\n*** Connected to " + p.RemoteCallsign + "\r\n");
        SetStatus(st, "Connected to " + p.RemoteCallsign);
    }
}

void Ax25ReplyUa(Station& st, ByteView frame) {
    auto control = WalkAddresses(frame);
    if (!control) return;
    std::size_t k = *control;
    Bytes reply(frame.begin(), frame.begin() + static_cast<long>(k) + 1);
    std::swap_ranges(reply.begin(), reply.begin() + 7, reply.begin() + 7);
    // The digipeaters, walked back the way the frame came.
    std::size_t digis = (k - 14) / 7;
    // Reads come from the received frame, not from the reply being overwritten. With two
    // digipeaters k is 28 and digis 2: offset 14 takes the address at 21, and offset 21 the one at
    // 14. Each copy loses its H bit and end mark.
    for (std::size_t i = 0; i < digis; ++i) {
        std::size_t from = 14 + (digis - 1 - i) * 7;
        for (std::size_t b = 0; b < 7; ++b) reply[14 + i * 7 + b] = frame[from + b];
        reply[14 + i * 7 + 6] &= 0x7E;
    }
    reply[6] &= 0x7E;
    reply[13] = static_cast<std::uint8_t>((reply[13] & 0xFE) | 0x80);
    // Set after the masks above, which clear it: k - 1 is the last address's final byte, or 13,
    // the source's, without digipeaters.
    reply[k - 1] |= 0x01;
    reply[k] = static_cast<std::uint8_t>(kCtlUa | (frame[k] & kPfBit));
    SendKissAx25(st, reply);
}

void Ax25ReplyDm(Station& st, ByteView frame) {
    auto control = WalkAddresses(frame);
    if (!control) return;
    Bytes reply(frame.begin(), frame.begin() + 15);
    std::swap_ranges(reply.begin(), reply.begin() + 7, reply.begin() + 7);
    reply[6] &= 0x7E;
    reply[13] |= 0x81;
    reply[14] = static_cast<std::uint8_t>(kCtlDm | (frame[*control] & kPfBit));
    SendKissAx25(st, reply);
}

// The path setting goes too, so a frame that needs it must be built before this call.
// RemoteCallsign and PrimaryHeader are not cleared here, whereas PrimaryInitialise replaces the
// whole session.
void PrimaryReset(Station& st) {
    auto& p = st.primary;
    st.input.ViaEnabled = false;
    st.input.ViaCallsign.clear();
    p.SessionActive = false;
    UpdateChannel1Connection(st);
    ClearConnectAndDisconnect(p);
    p.PersonalMailboxSession = false;
    ClearTransferState(st);
    st.yapp.YappMode = 0;
    YappResetState(st.yapp);
}

}  // namespace harbor
